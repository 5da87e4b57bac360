// Iceland: kennitala, "DDMMYY-SSCK": the birth date, two serial digits from
// 20, the check digit, 11 less the weighted sum (weights 3 2 7 6 5 4 3 2) mod
// 11 (a remainder giving 10 is not issued), and the century: 9 for the 1900s,
// 0 for the 2000s.
// Source: Registers Iceland (Þjóðskrá Íslands), which issues the numbers.

#include "identity/national_id/CountryRule.h"

namespace tavrinel::national_id {

namespace {

// 10 is never issued.
int IcelandicCheck(std::string_view firstEight) {
    return Mod11Complement(WeightedSum(firstEight, {3, 2, 7, 6, 5, 4, 3, 2}));
}

TNumberText IcelandicKennitalaOf(const TNumberText& digits, const TBirth& birth) {
    // The last digit is the century: 9 for the 1900s, 0 for the 2000s.
    TNumberText number;
    number.Put(digits.View().substr(0, 6)).Put('-').Put(digits.View().substr(6));
    return number.Put(DigitChar(IcelandicCheck(digits.View())))
        .Put(BornFrom2000(birth) ? '0' : '9');
}

TNumberText DrawIcelandicKennitala(const TPerson&, const TBirth& birth, Random& random) {
    for (;;) {
        TNumberText digits;
        Ddmmyy(digits, birth).Padded(Between(random, 20, 99), 2);
        if (IcelandicCheck(digits.View()) != 10)
            return IcelandicKennitalaOf(digits, birth);
    }
}

// Serials 20-99: eight leading digits, then nine of the ten last ones
// (weighed 2, prime to 11).
constexpr std::uint64_t icelandicSerials = 8 * 9;

TNumberText IcelandicKennitalaOfSerial(const TPerson&, const TBirth& birth, std::uint64_t serial) {
    TNumberText leading;
    Ddmmyy(leading, birth).Put(DigitChar(2 + static_cast<int>(serial / 9)));
    return IcelandicKennitalaOf(
        WithNthAllowedDigit(leading, serial % 9,
                            [](std::string_view all) { return IcelandicCheck(all) != 10; }),
        birth);
}

} // namespace

extern constinit const TCountryRule IcelandicKennitala =
    PlainRule<DrawIcelandicKennitala, IcelandicKennitalaOfSerial>("kennitala", CenturyCoded,
                                                                  PerBirthDate(icelandicSerials));

} // namespace tavrinel::national_id
