// Canada: Social Insurance Number (SIN), "PNN NNN NNC": the first digit gives
// the province where it was issued (the place code), the last is Luhn's check
// digit over the first eight.
// Source: Service Canada (Employment and Social Development Canada), which
// issues the numbers.

#include "identity/national_id/CountryRule.h"

namespace tavrinel::national_id {

namespace {

TNumberText CanadianSinOf(TNumberText payload) {
    payload.Put(DigitChar(LuhnCheckDigit(payload.View())));
    return TNumberText().Grouped(payload.View(), {3, 3, 3}, ' ');
}

TNumberText DrawCanadianSin(const TPerson& person, const TBirth&, Random& random) {
    TNumberText payload;
    payload.Put(DigitChar(RequireDigitCode(person, "A Canadian SIN")));
    RandomDigits(payload, random, 7);
    return CanadianSinOf(payload);
}

constexpr std::uint64_t canadianSerials = 10000000;

TNumberText CanadianSinOfSerial(const TPerson& person, const TBirth&, std::uint64_t serial) {
    TNumberText payload;
    payload.Put(DigitChar(RequireDigitCode(person, "A Canadian SIN"))).Padded(serial, 7);
    return CanadianSinOf(payload);
}

} // namespace

// Luhn's check over all nine digits, whatever the first.
bool ReadsAsCanadianSin(std::string_view text) {
    if (!DigitsWith(text, 11, {3, 7}, ' '))
        return false;
    const TNumberText digits = DigitsOf(text);
    return LuhnCheckDigit(digits.View().substr(0, 8)) == Digit(digits.View()[8]);
}

extern constinit const TCountryRule CanadianSin =
    PlainRule<DrawCanadianSin, CanadianSinOfSerial>("SIN", AnyBirthYear, InAll(canadianSerials));

} // namespace tavrinel::national_id
