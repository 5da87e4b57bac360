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

// Serials 20-99: eight first serial digits, then eight of the ten second
// ones. The second digit weighs 2 here, prime to 11, so at most one of the
// ten leaves no check digit; and since the check digit takes the sum's
// complement, each step of the second digit moves the sum of Denmark's
// modulus 11 test by -1, so at most one reads as a CPR-nummer (see
// CountryRule.h), which a run of unique numbers leaves out.
constexpr std::uint64_t icelandicSerials = 8 * 8;

TNumberText IcelandicKennitalaOfSerial(const TPerson&, const TBirth& birth, std::uint64_t serial) {
    TNumberText leading;
    Ddmmyy(leading, birth).Put(DigitChar(2 + static_cast<int>(serial / 8)));
    return NthNotReadAs(10, serial % 8,
                        [&](std::uint64_t second) -> std::optional<TNumberText> {
                            TNumberText digits = leading;
                            digits.Put(DigitChar(static_cast<int>(second)));
                            if (IcelandicCheck(digits.View()) == 10)
                                return std::nullopt;
                            return IcelandicKennitalaOf(digits, birth);
                        },
                        {ReadsAsDanishCpr});
}

} // namespace

// The check digit, the century digit of the years numbers are drawn for,
// and the first serial digit from 2.
bool ReadsAsIcelandicKennitala(std::string_view text) {
    if (!DigitsWith(text, 11, {6}, '-'))
        return false;
    const TNumberText digits = DigitsOf(text);
    const std::string_view all = digits.View();
    return Digit(all[6]) >= 2 && (all[9] == '0' || all[9] == '9') &&
           IcelandicCheck(all.substr(0, 8)) == Digit(all[8]);
}

extern constinit const TCountryRule IcelandicKennitala =
    PlainRule<DrawIcelandicKennitala, IcelandicKennitalaOfSerial>("kennitala", CenturyCoded,
                                                                  PerBirthDate(icelandicSerials));

} // namespace tavrinel::national_id
