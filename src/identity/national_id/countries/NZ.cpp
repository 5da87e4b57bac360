// New Zealand: IRD number, "NNN-NNN-NNC": eight digits (drawn here from
// 10000000 to 14999999) and a mod 11 check digit by the primary weights 3 2 7
// 6 5 4 3 2, or where that gives 10 by the secondary weights 7 4 3 2 5 2 7 6;
// a number for which both give 10 is not issued.
// Source: Inland Revenue (Te Tari Taake), whose guide for the developers of
// RWT and NRWT payroll software gives the check digit.

#include "identity/national_id/CountryRule.h"

namespace tavrinel::national_id {

namespace {

// The check digit by the primary weights, else by the secondary ones; 10
// where neither gives one. Of the ten eighth digits, only the one whose
// primary check digit would be 10 can fail.
int NewZealandCheck(std::string_view firstEight) {
    const int check = Mod11Complement(WeightedSum(firstEight, {3, 2, 7, 6, 5, 4, 3, 2}));
    return check != 10 ? check : Mod11Complement(WeightedSum(firstEight, {7, 4, 3, 2, 5, 2, 7, 6}));
}

TNumberText NewZealandIrdOf(std::string_view digits) {
    return TNumberText().Grouped(digits, {3, 3, 3}, '-');
}

constexpr TEightDigitsAndCheck newZealandIrds = {10000000, 14999999, NewZealandCheck,
                                                 NewZealandIrdOf};

} // namespace

extern constinit const TCountryRule NewZealandIrd =
    EightDigitsAndCheckRule<newZealandIrds>("IRD number");

} // namespace tavrinel::national_id
