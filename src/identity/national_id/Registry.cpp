// The registry: which rule gives each country's national identity number,
// and the functions of NationalIds.h, which look the rule up. A country is
// added by its file in countries/, which defines the rule named here, and by
// its row below.

#include "CountryRule.h"
#include "NationalIds.h"
#include "identity/CountryCodes.h"
#include "store/Errors.h"

#include <array>
#include <stdexcept>
#include <string>

namespace tavrinel {

namespace national_id {

// Defined in countries/<code>.cpp, each constant-initialised, so no rule
// waits on another file's initialisation.
extern const TCountryRule AustrianVnr, AustralianTfn, BelgianNn, BrazilianCpf, CanadianSin,
    SwissAhv, CypriotTic, CzechRodneCislo, GermanIdNr, DanishCpr, EstonianIsikukood, SpanishDni,
    FinnishHetu, FrenchNir, BritishNino, HungarianSzemelyiSzam, IcelandicKennitala,
    ItalianCodiceFiscale, DutchBsn, NorwegianFodselsnummer, NewZealandIrd, PolishPesel,
    PortugueseNif, SwedishPersonnummer, SlovenianEmso, TunisianCin, UruguayanCedula, AmericanSsn,
    SouthAfricanId;

namespace {

// Pairs a country code with a rule defined in its country's file; the pointer only refers to that
// static rule and owns nothing.
struct TRegistryRow {
    std::string_view country;
    const TCountryRule* rule;
};

// Several rows may share one rule, as DK and GL do. NationalIdRegister returns the first row
// holding a country's rule, so a register's own country must stay above the countries that borrow
// its rule.
constexpr auto registry = std::to_array<TRegistryRow>({
    {"AT", &AustrianVnr},
    {"AU", &AustralianTfn},
    {"BE", &BelgianNn},
    {"BR", &BrazilianCpf},
    {"CA", &CanadianSin},
    {"CH", &SwissAhv},
    {"CY", &CypriotTic},
    {"CZ", &CzechRodneCislo},
    {"DE", &GermanIdNr},
    {"DK", &DanishCpr},
    {"EE", &EstonianIsikukood},
    {"ES", &SpanishDni},
    {"FI", &FinnishHetu},
    {"FR", &FrenchNir},
    {"GB", &BritishNino},
    // Greenland's people are in Denmark's CPR register and carry its numbers.
    {"GL", &DanishCpr},
    {"HU", &HungarianSzemelyiSzam},
    {"IS", &IcelandicKennitala},
    {"IT", &ItalianCodiceFiscale},
    {"NL", &DutchBsn},
    {"NO", &NorwegianFodselsnummer},
    {"NZ", &NewZealandIrd},
    {"PL", &PolishPesel},
    {"PT", &PortugueseNif},
    {"SE", &SwedishPersonnummer},
    {"SI", &SlovenianEmso},
    {"TN", &TunisianCin},
    {"UY", &UruguayanCedula},
    {"US", &AmericanSsn},
    {"ZA", &SouthAfricanId},
});

// Built from the table during constant evaluation, so the code lookup sees exactly the rows listed
// above.
constexpr TByCountryCode<TRegistryRow> rowByCode = ByCountryCode(registry);

// Returns null for a code with no row, which each public function turns into its own answer: an
// error, nothing, AnyBirthYear or false.
const TCountryRule* FindCountryRule(std::string_view iso) {
    const TRegistryRow* row = FindByCountryCode(rowByCode, iso);
    return row ? row->rule : nullptr;
}

} // namespace

} // namespace national_id

namespace {

using national_id::FindCountryRule;
using national_id::TBirth;
using national_id::TCountryRule;

const TCountryRule& RequireCountryRule(std::string_view iso) {
    const TCountryRule* rule = FindCountryRule(iso);
    if (!rule)
        throw TavrinelError("No national identity number is known for the country code \"" +
                            std::string(iso) + "\"");
    return *rule;
}

// Checks the birth year against the rule's limits before any digits are drawn. With limits {1900,
// 2039} and a birth in 1899, the message ends "birth years 1900 to 2039, not 1899"; with an open
// upper limit it reads "from 1900 on".
TBirth RequireBirth(const TCountryRule& rule, const TPerson& person) {
    TBirth birth{};
    person.birthDate.getDate(&birth.year, &birth.month, &birth.day);
    const TBirthYears years = rule.birthYears;
    if (birth.year < years.first || birth.year > years.last) {
        const std::string range =
            years.last == AnyBirthYear.last
                ? "from " + std::to_string(years.first) + " on"
                : std::to_string(years.first) + " to " + std::to_string(years.last);
        throw TavrinelError("A " + std::string(rule.kind) + " can be drawn only for birth years " +
                            range + ", not " + std::to_string(birth.year));
    }
    return birth;
}

} // namespace

// The country is checked first, then the birth year, so an unknown country is reported even when
// the year is also out of range.
TNationalId DrawNationalId(const TPerson& person, Random& random, bool synthetic) {
    const TCountryRule& rule = RequireCountryRule(person.countryIso);
    const TBirth birth = RequireBirth(rule, person);
    return {rule.draw(person, birth, random, synthetic).Text(), rule.kind};
}

// Only the count depends on `synthetic`: perBirthDate and yearCycle come from the same serial
// space either way.
std::optional<TNationalIdSerials> NationalIdSerials(std::string_view countryIso, bool synthetic) {
    const TCountryRule* rule = FindCountryRule(countryIso);
    if (!rule)
        return std::nullopt;
    const national_id::TSerialSpace& space = rule->serials;
    return TNationalIdSerials{synthetic ? space.testSeriesCount : space.count, space.perBirthDate,
                              space.yearCycle};
}

TNationalId NationalIdOfSerial(const TPerson& person, std::uint64_t serial, Random& random,
                               bool synthetic) {
    const TCountryRule& rule = RequireCountryRule(person.countryIso);
    const TBirth birth = RequireBirth(rule, person);
    // Picks the count exactly as NationalIdSerials does, so every serial below the count reported
    // there is accepted here. The country and birth year are checked before the serial, so those
    // errors take precedence over std::out_of_range.
    const std::uint64_t count = synthetic ? rule.serials.testSeriesCount : rule.serials.count;
    if (serial >= count)
        throw std::out_of_range("Serial " + std::to_string(serial) + " of a " +
                                std::string(rule.kind) + " is beyond its " + std::to_string(count) +
                                " numbers");
    return {rule.ofSerial(person, birth, serial, random, synthetic).Text(), rule.kind};
}

// For "GL" the lookup finds DanishCpr, and the loop's first row with that rule is "DK", so "DK" is
// returned. For an unknown code the rule is null, no row matches, and the input view comes back
// unchanged.
std::string_view NationalIdRegister(std::string_view countryIso) {
    const TCountryRule* rule = FindCountryRule(countryIso);
    for (const national_id::TRegistryRow& row : national_id::registry)
        if (rule && row.rule == rule)
            return row.country;
    return countryIso;
}

// An unknown country gets limits wide enough that no year is refused.
TBirthYears NationalIdBirthYears(std::string_view countryIso) {
    const TCountryRule* rule = FindCountryRule(countryIso);
    return rule ? rule->birthYears : AnyBirthYear;
}

// An unknown country gives false rather than an error.
bool HasSyntheticSeries(std::string_view countryIso) {
    const TCountryRule* rule = FindCountryRule(countryIso);
    return rule && rule->syntheticSeries;
}

} // namespace tavrinel
