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

} // namespace

extern constinit const TCountryRule PolishPesel =
    SerialBySexRule<polishPesels>("PESEL", CenturyCoded);

} // namespace tavrinel::national_id
