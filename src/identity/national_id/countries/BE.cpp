// Belgium: Rijksregisternummer (numéro de registre national), "YY.MM.DD-SSS.CC":
// the birth date, a serial odd for men and even for women (001-997), and
// 97 less the first nine digits mod 97; for people born from 2000 on, the
// check is taken as though a 2 stood before them.
// Source: the Rijksregister (Registre national) of the Federal Public Service
// Home Affairs (FOD Binnenlandse Zaken).

#include "identity/national_id/CountryRule.h"

namespace tavrinel::national_id {

namespace {

TNumberText BelgianNnOf(const TBirth& birth, std::uint64_t serial) {
    TNumberText digits;
    Yymmdd(digits, birth).Padded(serial, 3);
    // From 2000 on the check is taken as though a 2 stood before the date.
    const std::uint64_t checked =
        ValueOf(digits.View()) + (BornFrom2000(birth) ? 2000000000ULL : 0);
    digits.TwoDigits(static_cast<int>(97 - checked % 97));
    TNumberText number;
    number.Grouped(digits.View(), {2, 2, 2}, '.').Put('-');
    return number.Grouped(digits.View().substr(6), {3, 2}, '.');
}

// 1-997: 499 odd ones for men, 498 even ones for women.
constexpr TSerialBySex belgianNns = {1, 997, BelgianNnOf};

} // namespace

extern constinit const TCountryRule BelgianNn =
    SerialBySexRule<belgianNns>("Rijksregisternummer", CenturyCoded);

} // namespace tavrinel::national_id
