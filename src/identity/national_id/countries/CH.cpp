// Switzerland: AHV-Nummer (AHVN13), "756.NNNN.NNNN.NC": the country prefix
// 756, nine digits, and the EAN-13 check digit (weights 1 and 3 alternating
// from the left, the complement to a multiple of 10).
// Source: the Zentrale Ausgleichsstelle (ZAS) of the federal administration,
// which issues the numbers.

#include "identity/national_id/CountryRule.h"

namespace tavrinel::national_id {

namespace {

TNumberText SwissAhvOf(std::uint64_t value) {
    TNumberText payload;
    payload.Put("756").Padded(value, 9);
    payload.Put(DigitChar(Mod10Complement(CyclicWeightedSum(payload.View(), {1, 3}))));
    return TNumberText().Grouped(payload.View(), {3, 4, 4, 2}, '.');
}

constexpr TValueInRange swissAhvs = {0, 999999999, SwissAhvOf};

} // namespace

extern constinit const TCountryRule SwissAhv = ValueInRangeRule<swissAhvs>("AHV-Nummer");

} // namespace tavrinel::national_id
