// Tunisia: carte d'identité nationale (CIN) number, eight digits; no check
// digit is published.
// Source: the Ministry of the Interior (Ministère de l'Intérieur), which
// issues the cards.

#include "identity/national_id/CountryRule.h"

namespace tavrinel::national_id {

namespace {

TNumberText TunisianCinOf(std::uint64_t number) {
    return TNumberText().Padded(number, 8);
}

constexpr TValueInRange tunisianCins = {1, 14999999, TunisianCinOf};

} // namespace

extern constinit const TCountryRule TunisianCin = ValueInRangeRule<tunisianCins>("CIN");

} // namespace tavrinel::national_id
