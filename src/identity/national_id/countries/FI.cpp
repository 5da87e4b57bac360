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

// 449 of 002-899 and 50 of 900-999 for each sex.
constexpr std::uint64_t finnishSerials = 449;
constexpr std::uint64_t finnishTestSerials = 50;

TNumberText FinnishHetuOfSerial(const TPerson& person, const TBirth& birth, std::uint64_t serial,
                                Random&, bool synthetic) {
    return FinnishHetuOf(birth, NthForSex(synthetic ? 900 : 2, person.sex, serial));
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
