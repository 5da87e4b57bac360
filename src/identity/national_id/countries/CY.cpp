// Cyprus: tax identification code (TIC), eight digits and a check letter;
// individuals' codes start with 0. The letter is the one of Italy's codice
// fiscale: digits at odd places through a fixed table, the others as they
// are, the sum mod 26.
// Source: the Tax Department (Tmima Forologias) of the Ministry of Finance,
// which issues the codes.

#include "identity/national_id/CountryRule.h"

namespace tavrinel::national_id {

namespace {

// Individuals' codes start with 0.
TNumberText CypriotTicOf(std::uint64_t value) {
    TNumberText number;
    number.Put('0').Padded(value, 7);
    return number.Put(OddPlaceTableLetter(number.View()));
}

constexpr TValueInRange cypriotTics = {0, 9999999, CypriotTicOf};

} // namespace

extern constinit const TCountryRule CypriotTic = ValueInRangeRule<cypriotTics>("TIC");

} // namespace tavrinel::national_id
