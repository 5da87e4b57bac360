// Spain: documento nacional de identidad (DNI), eight digits and a check
// letter, the number mod 23 in "TRWAGMYFPDXBNJZSQVHLCKE".
// Source: the Ministerio del Interior (Dirección General de la Policía),
// which issues the DNI and publishes the letter table.

#include "identity/national_id/CountryRule.h"

namespace tavrinel::national_id {

namespace {

TNumberText SpanishDniOf(std::uint64_t number) {
    return TNumberText().Padded(number, 8).Put("TRWAGMYFPDXBNJZSQVHLCKE"[number % 23]);
}

constexpr TValueInRange spanishDnis = {1000000, 79999999, SpanishDniOf};

// By serial from 10000000: a smaller number starts with 0, as every Cypriot
// TIC does, and its letter may be the TIC's (see CountryRule.h).
constexpr std::uint64_t spanishFirstSerial = 10000000;

TNumberText SpanishDniOfSerial(const TPerson&, const TBirth&, std::uint64_t serial, Random&, bool) {
    return SpanishDniOf(spanishFirstSerial + serial);
}

} // namespace

extern constinit const TCountryRule SpanishDni = {"DNI", AnyBirthYear,
                                                  DrawValueInRange<spanishDnis>, SpanishDniOfSerial,
                                                  InAll(spanishDnis.high - spanishFirstSerial + 1)};

} // namespace tavrinel::national_id
