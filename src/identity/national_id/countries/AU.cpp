// Australia: tax file number (TFN), nine digits "NNN NNN NNC". The weighted
// sum of all nine (weights 1 4 3 7 5 8 6 9 10) is a multiple of 11; as the
// last weight is 10, the check digit equals the remainder of the first eight,
// and a remainder of 10 is never issued.
// Source: the Australian Taxation Office (ATO), which issues the numbers.

#include "identity/national_id/CountryRule.h"

namespace tavrinel::national_id {

namespace {

// The last weight is 10, so the check digit equals the remainder.
int AustralianRemainder(std::string_view firstEight) {
    return WeightedSum(firstEight, {1, 4, 3, 7, 5, 8, 6, 9}) % 11;
}

TNumberText AustralianTfnOf(std::string_view digits) {
    return TNumberText().Grouped(digits, {3, 3, 3}, ' ');
}

constexpr TEightDigitsAndCheck australianTfns = {10000000, 99999999, AustralianRemainder,
                                                 AustralianTfnOf};

} // namespace

extern constinit const TCountryRule AustralianTfn = EightDigitsAndCheckRule<australianTfns>("TFN");

} // namespace tavrinel::national_id
