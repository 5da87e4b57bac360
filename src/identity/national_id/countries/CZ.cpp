// Czech Republic: rodné číslo, "YYMMDD/SSSC": the birth date, the month plus
// 50 for women, a serial and a check digit that makes the ten-digit number a
// multiple of 11. Before 1985 a remainder of 10 was written as 0; since then
// such serials are skipped. Numbers given before 1954 have three digits
// after the slash and no check digit.
// Source: Act No. 133/2000 Coll. on the register of inhabitants and birth
// numbers (zákon o evidenci obyvatel a rodných číslech), Ministry of the
// Interior.

#include "identity/national_id/CountryRule.h"

#include <optional>

namespace tavrinel::national_id {

namespace {

TNumberText CzechDate(const TPerson& person, const TBirth& birth) {
    TNumberText date;
    date.TwoDigits(birth.year % 100)
        .TwoDigits(birth.month + (IsMale(person) ? 0 : 50))
        .TwoDigits(birth.day);
    return date;
}

// Before 1985 a remainder of ten was written as 0; since then such serials are
// skipped.
std::optional<int> CzechCheck(std::uint64_t dateValue, std::uint64_t serial, int year) {
    const int check = static_cast<int>((dateValue * 1000 + serial) % 11);
    if (check != 10)
        return check;
    if (year >= 1985)
        return std::nullopt;
    return 0;
}

TNumberText DrawCzechRodneCislo(const TPerson& person, const TBirth& birth, Random& random) {
    TNumberText date = CzechDate(person, birth);
    // Numbers given before 1954 have three digits after the slash and no check.
    if (birth.year < 1954)
        return date.Put('/').Padded(Between(random, 1, 999), 3);
    const std::uint64_t dateValue = ValueOf(date.View());
    for (;;) {
        const std::uint64_t serial = random.Below(1000);
        if (const std::optional<int> check = CzechCheck(dateValue, serial, birth.year))
            return date.Put('/').Padded(serial, 3).Put(DigitChar(*check));
    }
}

// 999 serials before 1954; from 1985 every eleventh of the thousand serials,
// 90 or 91 of them, has no check digit.
constexpr std::uint64_t czechSerials = 909;

TNumberText CzechRodneCisloOfSerial(const TPerson& person, const TBirth& birth,
                                    std::uint64_t serial) {
    TNumberText date = CzechDate(person, birth);
    if (birth.year < 1954)
        return date.Put('/').Padded(serial + 1, 3);
    const std::uint64_t dateValue = ValueOf(date.View());
    std::uint64_t individual = serial;
    if (birth.year >= 1985) {
        // The first serial without a check digit; the others follow every 11.
        const std::uint64_t skipped = (21 - dateValue * 1000 % 11) % 11;
        if (serial >= skipped)
            individual += 1 + (serial - skipped) / 10;
    }
    const int check = CzechCheck(dateValue, individual, birth.year).value();
    return date.Put('/').Padded(individual, 3).Put(DigitChar(check));
}

} // namespace

extern constinit const TCountryRule CzechRodneCislo =
    PlainRule<DrawCzechRodneCislo, CzechRodneCisloOfSerial>("rodné číslo", CenturyCoded,
                                                            PerBirthDate(czechSerials));

} // namespace tavrinel::national_id
