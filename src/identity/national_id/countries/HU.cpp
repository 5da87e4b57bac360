// Hungary: személyi azonosító (személyi szám), "G-YYMMDD-SSSC": the first
// digit gives the century and the sex (1 and 2 for men and women born in the
// 1900s, 3 and 4 from 2000), then the birth date, a serial and the check
// digit: the weighted sum mod 11, digit i weighing i for people born before
// 1997 and 11 - i after; a serial whose remainder is 10 is not issued.
// Source: Act LXVI of 1992 on the register of citizens' personal data and
// addresses (1992. évi LXVI. törvény), kept by the Ministry of the Interior.

#include "identity/national_id/CountryRule.h"

#include <optional>

namespace tavrinel::national_id {

namespace {

// Weights 1..10 for those born before 1997, 10..1 after; nothing for a
// remainder of 10.
std::optional<int> HungarianCheck(std::string_view firstTenDigits, bool before1997) {
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += Digit(firstTenDigits[static_cast<std::size_t>(i)]) * (before1997 ? i + 1 : 10 - i);
    if (sum % 11 == 10)
        return std::nullopt;
    return sum % 11;
}

// 1 and 2 for men and women born in the 1900s, 3 and 4 from 2000.
TNumberText HungarianDate(const TPerson& person, const TBirth& birth) {
    const int first = (BornFrom2000(birth) ? 3 : 1) + (IsMale(person) ? 0 : 1);
    TNumberText digits;
    Yymmdd(digits.Put(DigitChar(first)), birth);
    return digits;
}

TNumberText HungarianSzemelyiSzamOf(std::string_view firstTen, int check) {
    TNumberText number;
    number.Put(firstTen.substr(0, 1)).Put('-').Put(firstTen.substr(1, 6)).Put('-');
    return number.Put(firstTen.substr(7)).Put(DigitChar(check));
}

TNumberText DrawHungarianSzemelyiSzam(const TPerson& person, const TBirth& birth, Random& random) {
    const TNumberText date = HungarianDate(person, birth);
    for (;;) {
        TNumberText digits = date;
        RandomDigits(digits, random, 3);
        if (const std::optional<int> check = HungarianCheck(digits.View(), birth.year < 1997))
            return HungarianSzemelyiSzamOf(digits.View(), *check);
    }
}

// A hundred leading serial pairs, then nine of the ten last digits (weighed 10
// or 1, prime to 11).
constexpr std::uint64_t hungarianSerials = 100 * 9;

TNumberText HungarianSzemelyiSzamOfSerial(const TPerson& person, const TBirth& birth,
                                          std::uint64_t serial) {
    TNumberText leading = HungarianDate(person, birth);
    leading.Padded(serial / 9, 2);
    const bool before1997 = birth.year < 1997;
    const TNumberText digits = WithNthAllowedDigit(leading, serial % 9, [&](std::string_view all) {
        return HungarianCheck(all, before1997).has_value();
    });
    return HungarianSzemelyiSzamOf(digits.View(), *HungarianCheck(digits.View(), before1997));
}

} // namespace

extern constinit const TCountryRule HungarianSzemelyiSzam =
    PlainRule<DrawHungarianSzemelyiSzam, HungarianSzemelyiSzamOfSerial>(
        "személyi szám", CenturyCoded, PerBirthDate(hungarianSerials));

} // namespace tavrinel::national_id

namespace tavrinel {

std::optional<int> HungarianCheckDigit(std::string_view firstTenDigits, QDate birthDate) {
    return national_id::HungarianCheck(firstTenDigits, birthDate < QDate(1997, 1, 1));
}

} // namespace tavrinel
