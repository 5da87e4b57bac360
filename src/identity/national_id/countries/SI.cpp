// Slovenia: enotna matična številka občana (EMŠO), "DDMMYYYRRSSSC": the birth
// date with the year's last three digits, the register 50 (Slovenia), a
// serial (000-499 for men, 500-999 for women) and the check digit, 11 less
// the weighted sum (weights 7 6 5 4 3 2 twice) mod 11, a remainder of 0
// giving 0; a remainder of 1 leaves no check digit and is not issued.
// Source: the Central Population Register (Centralni register prebivalstva)
// of the Ministry of the Interior (Ministrstvo za notranje zadeve).

#include "identity/national_id/CountryRule.h"

namespace tavrinel::national_id {

namespace {

// 50 is the register of Slovenia.
TNumberText SlovenianDate(const TBirth& birth) {
    TNumberText prefix;
    prefix.TwoDigits(birth.day).TwoDigits(birth.month);
    prefix.Padded(static_cast<std::uint64_t>(birth.year % 1000), 3).Put("50");
    return prefix;
}

// A remainder of 1 leaves no check digit.
int SlovenianRemainder(std::string_view firstTwelve) {
    return WeightedSum(firstTwelve, {7, 6, 5, 4, 3, 2, 7, 6, 5, 4, 3, 2}) % 11;
}

TNumberText SlovenianEmsoOf(TNumberText digits) {
    return digits.Put(DigitChar(Mod11Complement(SlovenianRemainder(digits.View()))));
}

TNumberText DrawSlovenianEmso(const TPerson& person, const TBirth& birth, Random& random) {
    // 000-499 for men, 500-999 for women.
    const TNumberText prefix = SlovenianDate(birth);
    for (;;) {
        TNumberText digits = prefix;
        digits.Padded(IsMale(person) ? Between(random, 0, 499) : Between(random, 500, 999), 3);
        if (SlovenianRemainder(digits.View()) != 1)
            return SlovenianEmsoOf(digits);
    }
}

// Fifty leading serial pairs for each sex, then nine of the ten last digits
// (weighed 2, prime to 11).
constexpr std::uint64_t slovenianSerials = 50 * 9;

TNumberText SlovenianEmsoOfSerial(const TPerson& person, const TBirth& birth,
                                  std::uint64_t serial) {
    TNumberText leading = SlovenianDate(birth);
    leading.Padded((IsMale(person) ? 0 : 50) + serial / 9, 2);
    return SlovenianEmsoOf(WithNthAllowedDigit(
        leading, serial % 9, [](std::string_view all) { return SlovenianRemainder(all) != 1; }));
}

} // namespace

extern constinit const TCountryRule SlovenianEmso =
    PlainRule<DrawSlovenianEmso, SlovenianEmsoOfSerial>("EMŠO", CenturyCoded,
                                                        PerBirthDate(slovenianSerials));

} // namespace tavrinel::national_id
