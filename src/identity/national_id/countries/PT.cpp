// Portugal: número de identificação fiscal (NIF), nine digits; individuals'
// start with 1 or 2. The check digit is 11 less the weighted sum (weights 9
// to 2) mod 11, 10 and 11 giving 0.
// Source: the Autoridade Tributária e Aduaneira (AT), which issues the
// numbers.

#include "identity/national_id/CountryRule.h"

namespace tavrinel::national_id {

namespace {

TNumberText PortugueseNifOf(int first, std::uint64_t rest) {
    TNumberText number;
    number.Put(DigitChar(first)).Padded(rest, 7);
    const int check = Mod11Complement(WeightedSum(number.View(), {9, 8, 7, 6, 5, 4, 3, 2})) % 10;
    return number.Put(DigitChar(check));
}

TNumberText DrawPortugueseNif(const TPerson&, const TBirth&, Random& random) {
    // Individuals' numbers start with 1 or 2. The seven digits after it are
    // drawn first.
    const std::uint64_t rest = random.Below(PowerOfTen(7));
    return PortugueseNifOf(static_cast<int>(Between(random, 1, 2)), rest);
}

constexpr std::uint64_t portugueseSerials = 2 * 10000000;

TNumberText PortugueseNifOfSerial(const TPerson&, const TBirth&, std::uint64_t serial) {
    return PortugueseNifOf(1 + static_cast<int>(serial / 10000000), serial % 10000000);
}

} // namespace

extern constinit const TCountryRule PortugueseNif =
    PlainRule<DrawPortugueseNif, PortugueseNifOfSerial>("NIF", AnyBirthYear,
                                                        InAll(portugueseSerials));

} // namespace tavrinel::national_id
