// Poland: PESEL, "YYMMDDSSSSC": the birth date, the month plus 20 for people
// born from 2000 on, a serial whose last digit is odd for men and even for
// women, and the check digit that brings the weighted sum (weights 1 3 7 9
// repeating) to a multiple of 10.
// Source: the Act of 24 September 2010 on population records (ustawa o
// ewidencji ludności); the register is kept by the Minister of Digital
// Affairs.

#include "identity/national_id/CountryRule.h"

namespace tavrinel::national_id {

namespace {

TNumberText PolishPeselOf(const TBirth& birth, std::uint64_t serial) {
    // The century is in the month: plus 20 from 2000.
    TNumberText digits;
    digits.TwoDigits(birth.year % 100)
        .TwoDigits(birth.month + (BornFrom2000(birth) ? 20 : 0))
        .TwoDigits(birth.day)
        .Padded(serial, 4);
    return digits.Put(
        DigitChar(Mod10Complement(WeightedSum(digits.View(), {1, 3, 7, 9, 1, 3, 7, 9, 1, 3}))));
}

// 5000 serials of each sex.
constexpr TSerialBySex polishPesels = {0, 9999, PolishPeselOf};

// By serial, two first serial digits, then of the fifty next (the third
// digit, and the fourth of the sex) those that do not read as a Norwegian
// fødselsnummer (see CountryRule.h): at least 48 of the fifty, whatever the
// rest (counted over the remainders the first eight digits leave in both
// Norwegian sums and the Polish one, 11 times 11 times 10).
constexpr std::uint64_t polishBlockSerials = 48;

TNumberText PolishPeselOfSerial(const TPerson& person, const TBirth& birth, std::uint64_t serial,
                                Random&, bool) {
    return NthNotReadAs(50, serial % polishBlockSerials,
                        [&](std::uint64_t next) -> std::optional<TNumberText> {
                            return PolishPeselOf(birth, serial / polishBlockSerials * 100 +
                                                            next / 5 * 10 +
                                                            NthForSex(0, person.sex, next % 5));
                        },
                        {ReadsAsNorwegianFodselsnummer});
}

} // namespace

bool ReadsAsPolishPesel(std::string_view text) {
    if (!DigitsWith(text, 11, {}, ' '))
        return false;
    return Mod10Complement(WeightedSum(text.substr(0, 10), {1, 3, 7, 9, 1, 3, 7, 9, 1, 3})) ==
           Digit(text[10]);
}

extern constinit const TCountryRule PolishPesel = {
    "PESEL", CenturyCoded, DrawSerialBySex<polishPesels>, PolishPeselOfSerial,
    PerBirthDate(100 * polishBlockSerials)};

} // namespace tavrinel::national_id
