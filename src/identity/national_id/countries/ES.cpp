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

} // namespace

extern constinit const TCountryRule SpanishDni = ValueInRangeRule<spanishDnis>("DNI");

} // namespace tavrinel::national_id
