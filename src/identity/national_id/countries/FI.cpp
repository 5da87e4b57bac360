// Finland: henkilötunnus, "DDMMYY-SSSC": the birth date, the century sign
// ('-' for the 1900s, 'A' from 2000), an individual number odd for men and
// even for women (002-899; 900-999 is kept for test persons), and the check
// character: the nine digits as one number mod 31 in
// "0123456789ABCDEFHJKLMNPRSTUVWXY".
// Source: the Digital and Population Data Services Agency (Digi- ja
// väestötietovirasto, DVV), which issues the numbers.

#include "identity/national_id/CountryRule.h"

namespace tavrinel::national_id {

namespace {

TNumberText FinnishHetuOf(const TBirth& birth, std::uint64_t individual) {
    TNumberText date;
    Ddmmyy(date, birth);
    constexpr std::string_view checkCharacters = "0123456789ABCDEFHJKLMNPRSTUVWXY";
    const std::uint64_t checked = ValueOf(date.View()) * 1000 + individual;
    TNumberText number;
    number.Put(date.View()).Put(BornFrom2000(birth) ? 'A' : '-').Padded(individual, 3);
    return number.Put(checkCharacters[checked % 31]);
}

TNumberText DrawFinnishHetu(const TPerson& person, const TBirth& birth, Random& random,
                            bool synthetic) {
    // 900-999 is kept for test persons; real ones start at 002.
    return FinnishHetuOf(birth, synthetic ? SerialForSex(random, 900, 999, person.sex)
                                          : SerialForSex(random, 2, 899, person.sex));
}

// Of the 449 individual numbers of 002-899 and the 50 of 900-999 for each
// sex, a number of the 1900s whose check character is a digit may read as a
// CPR-nummer or a kennitala (see CountryRule.h), which a run of unique
// numbers leaves out: on every day of 1900 to 1999, for either sex, at least
// 423 and 46 are kept (counted day by day over the century), and every one
// from 2000 on, whose century sign is A.
constexpr std::uint64_t finnishIndividuals = 449;
constexpr std::uint64_t finnishTestIndividuals = 50;
constexpr std::uint64_t finnishSerials = 423;
constexpr std::uint64_t finnishTestSerials = 46;

TNumberText FinnishHetuOfSerial(const TPerson& person, const TBirth& birth, std::uint64_t serial,
                                Random&, bool synthetic) {
    return NthNotReadAs(synthetic ? finnishTestIndividuals : finnishIndividuals, serial,
                        [&](std::uint64_t individual) -> std::optional<TNumberText> {
                            return FinnishHetuOf(
                                birth, NthForSex(synthetic ? 900 : 2, person.sex, individual));
                        },
                        {ReadsAsDanishCpr, ReadsAsIcelandicKennitala});
}

} // namespace

extern constinit const TCountryRule FinnishHetu = {
    "henkilötunnus",
    CenturyCoded,
    DrawFinnishHetu,
    FinnishHetuOfSerial,
    {finnishSerials, finnishTestSerials, true, 0},
    true,
};

} // namespace tavrinel::national_id
