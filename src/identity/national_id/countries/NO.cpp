// Norway: fødselsnummer, "DDMMYYIIIKK": the birth date, an individual number
// (000-499 for the 1900s, 500-999 for 2000-2039) whose last digit is odd for
// men and even for women, and two mod 11 check digits (weights 3 7 6 1 8 9 4
// 5 2, then 5 4 3 2 7 6 5 4 3 2); a number for which either would be 10 is
// not issued. Synthetic numbers for test persons have 80 added to the month.
// Source: the Norwegian Tax Administration (Skatteetaten), which keeps the
// National Population Register (Folkeregisteret) and its synthetic test
// identities.

#include "identity/national_id/CountryRule.h"

#include <optional>

namespace tavrinel::national_id {

namespace {

// Test persons have 80 added to the month.
TNumberText NorwegianDate(const TBirth& birth, bool synthetic) {
    TNumberText date;
    date.TwoDigits(birth.day).TwoDigits(birth.month + (synthetic ? 80 : 0));
    date.TwoDigits(birth.year % 100);
    return date;
}

// Both check digits, or nothing when either would be 10.
std::optional<std::array<int, 2>> NorwegianCheckDigits(std::string_view firstNine) {
    const int first = Mod11Complement(WeightedSum(firstNine, {3, 7, 6, 1, 8, 9, 4, 5, 2}));
    if (first == 10)
        return std::nullopt;
    const int second =
        Mod11Complement(WeightedSum(firstNine, {5, 4, 3, 2, 7, 6, 5, 4, 3}) + 2 * first);
    if (second == 10)
        return std::nullopt;
    return std::array<int, 2>{first, second};
}

TNumberText NorwegianFodselsnummerOf(TNumberText digits, const std::array<int, 2>& checks) {
    return digits.Put(DigitChar(checks[0])).Put(DigitChar(checks[1]));
}

TNumberText DrawNorwegianFodselsnummer(const TPerson& person, const TBirth& birth, Random& random,
                                       bool synthetic) {
    // Individual numbers 000-499 belong to the 1900s, 500-999 to 2000-2039.
    const TNumberText date = NorwegianDate(birth, synthetic);
    for (;;) {
        const std::uint64_t individual = BornFrom2000(birth)
                                             ? SerialForSex(random, 500, 999, person.sex)
                                             : SerialForSex(random, 0, 499, person.sex);
        TNumberText digits = date;
        digits.Padded(individual, 3);
        if (const auto checks = NorwegianCheckDigits(digits.View()))
            return NorwegianFodselsnummerOf(digits, *checks);
    }
}

// Five first individual digits for the century, five last ones for the sex,
// and of the ten middle ones at least the eight both check digits exist for:
// the middle digit moves the first check digit by 5 and the second by 6 times
// itself, each prime to 11, so each is 10 for at most one of them.
constexpr std::uint64_t norwegianSerials = 5 * 5 * 8;

TNumberText NorwegianFodselsnummerOfSerial(const TPerson& person, const TBirth& birth,
                                           std::uint64_t serial, Random&, bool synthetic) {
    const TNumberText date = NorwegianDate(birth, synthetic);
    const int first = (BornFrom2000(birth) ? 5 : 0) + static_cast<int>(serial / 40);
    const int last = static_cast<int>(NthForSex(0, person.sex, serial / 8 % 5));
    const auto withMiddle = [&](int middle) {
        TNumberText digits = date;
        return digits.Put(DigitChar(first)).Put(DigitChar(middle)).Put(DigitChar(last));
    };
    const TNumberText digits = withMiddle(NthAllowedDigit(serial % 8, [&](int middle) {
        return NorwegianCheckDigits(withMiddle(middle).View()).has_value();
    }));
    return NorwegianFodselsnummerOf(digits, *NorwegianCheckDigits(digits.View()));
}

} // namespace

bool ReadsAsNorwegianFodselsnummer(std::string_view text) {
    if (!DigitsWith(text, 11, {}, ' '))
        return false;
    const auto checks = NorwegianCheckDigits(text.substr(0, 9));
    return checks && (*checks)[0] == Digit(text[9]) && (*checks)[1] == Digit(text[10]);
}

extern constinit const TCountryRule NorwegianFodselsnummer = {
    "fødselsnummer",
    CenturyCoded,
    DrawNorwegianFodselsnummer,
    NorwegianFodselsnummerOfSerial,
    PerBirthDate(norwegianSerials),
    true,
};

} // namespace tavrinel::national_id
