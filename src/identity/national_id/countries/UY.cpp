// Uruguay: cédula de identidad, "N.NNN.NNN-C": seven digits and a check
// digit, the complement to a multiple of 10 of the weighted sum (weights 2 9
// 8 7 6 3 4; fewer digits count as though zeros stood before them).
// Source: the Dirección Nacional de Identificación Civil (DNIC) of the
// Ministry of the Interior, which issues the cédulas.

#include "identity/national_id/CountryRule.h"

namespace tavrinel::national_id {

namespace {

TNumberText UruguayanCedulaOf(std::uint64_t value) {
    TNumberText digits;
    digits.Padded(value, 7);
    TNumberText number;
    number.Grouped(digits.View(), {1, 3, 3}, '.').Put('-');
    return number.Put(DigitChar(UruguayanCheckDigit(digits.View())));
}

constexpr TValueInRange uruguayanCedulas = {1000000, 6999999, UruguayanCedulaOf};

} // namespace

extern constinit const TCountryRule UruguayanCedula =
    ValueInRangeRule<uruguayanCedulas>("cédula de identidad");

} // namespace tavrinel::national_id

namespace tavrinel {

int UruguayanCheckDigit(std::string_view digits) {
    // Fewer than seven digits count as though zeros stood before them.
    constexpr std::array<int, 7> weights = {2, 9, 8, 7, 6, 3, 4};
    const std::size_t zeros = 7 - std::min<std::size_t>(digits.size(), 7);
    int sum = 0;
    for (std::size_t i = zeros; i < weights.size(); ++i)
        sum += Digit(digits[i - zeros]) * weights[i];
    return Mod10Complement(sum);
}

} // namespace tavrinel
