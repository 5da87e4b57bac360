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

// By serial, six first digits from 100000, then of the hundred next two
// those whose check digit exists and whose nine digits fail Luhn's check,
// which every Canadian SIN passes (see CountryRule.h): at least 77 of the
// hundred, whatever the first six (counted over the remainders they leave
// in both sums, 11 times 10).
constexpr std::uint64_t australianBlockSerials = 77;
constexpr std::uint64_t australianSerials = 900000 * australianBlockSerials;

TNumberText AustralianTfnOfSerial(const TPerson&, const TBirth&, std::uint64_t serial, Random&,
                                  bool) {
    TNumberText leading;
    leading.Padded(100000 + serial / australianBlockSerials, 6);
    return NthNotReadAs(100, serial % australianBlockSerials,
                        [&](std::uint64_t next) -> std::optional<TNumberText> {
                            TNumberText digits = leading;
                            digits.Padded(next, 2);
                            const int check = AustralianRemainder(digits.View());
                            if (check == 10)
                                return std::nullopt;
                            return AustralianTfnOf(digits.Put(DigitChar(check)).View());
                        },
                        {ReadsAsCanadianSin});
}

} // namespace

extern constinit const TCountryRule AustralianTfn = {
    "TFN", AnyBirthYear, DrawEightDigitsAndCheck<australianTfns>, AustralianTfnOfSerial,
    InAll(australianSerials)};

} // namespace tavrinel::national_id
