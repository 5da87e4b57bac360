// Netherlands: burgerservicenummer (BSN), "NNNN.NN.NNC": nine digits that pass
// the eleven test, the first eight weighing 9 to 2 and the last -1 in a sum
// that is a multiple of 11; the check digit thus equals the remainder of the
// first eight, and a remainder of 10 is never issued.
// Source: the Rijksdienst voor Identiteitsgegevens (RvIG), which issues the
// numbers.

#include "identity/national_id/CountryRule.h"

namespace tavrinel::national_id {

namespace {

// The BSN's eleven test: the check digit equals the remainder, which is never
// 10.
int DutchRemainder(std::string_view firstEight) {
    return WeightedSum(firstEight, {9, 8, 7, 6, 5, 4, 3, 2}) % 11;
}

TNumberText DutchBsnOf(std::string_view digits) {
    return TNumberText().Grouped(digits, {4, 2, 3}, '.');
}

constexpr TEightDigitsAndCheck dutchBsns = {10000000, 69999999, DutchRemainder, DutchBsnOf};

} // namespace

extern constinit const TCountryRule DutchBsn = EightDigitsAndCheckRule<dutchBsns>("BSN");

} // namespace tavrinel::national_id
