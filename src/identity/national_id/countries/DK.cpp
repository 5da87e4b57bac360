// Denmark (and Greenland, whose people are in the same register):
// CPR-nummer, "DDMMYY-CSSX": the birth date, a digit that with the year gives
// the century, two serial digits, and a last digit odd for men and even for
// women. Numbers issued before 2007 also pass the modulus 11 test (weights 4
// 3 2 7 6 5 4 3 2 1), which some systems still apply; all numbers here do.
// Source: CPR-kontoret (Det Centrale Personregister, cpr.dk), which issues
// the numbers and publishes the century table and the modulus 11 test.

#include "identity/national_id/CountryRule.h"

namespace tavrinel::national_id {

namespace {

// The seventh digit together with the year gives the century.
std::string_view DanishCenturyDigits(int year) {
    return year < 1937 ? "0123" : year < 2000 ? "012349" : year < 2037 ? "456789" : "5678";
}

int DanishLastDigit(std::string_view firstNine) {
    return Mod11Complement(WeightedSum(firstNine, {4, 3, 2, 7, 6, 5, 4, 3, 2}));
}

// Every number issued before 2007 also passes the old modulus 11 test, which
// some systems still apply, and its last digit gives the sex.
bool DanishLastDigitFits(std::string_view firstNine, const TPerson& person) {
    const int last = DanishLastDigit(firstNine);
    return last != 10 && (last % 2 == 1) == IsMale(person);
}

TNumberText DanishCprOf(const TNumberText& digits, int last) {
    TNumberText number;
    number.Put(digits.View().substr(0, 6)).Put('-').Put(digits.View().substr(6));
    return number.Put(DigitChar(last));
}

TNumberText DrawDanishCpr(const TPerson& person, const TBirth& birth, Random& random) {
    const std::string_view centuryDigits = DanishCenturyDigits(birth.year);
    for (;;) {
        // The two serial digits are drawn before the century digit.
        const std::uint64_t serial = random.Below(100);
        const char century = centuryDigits[random.Below(centuryDigits.size())];
        TNumberText digits;
        Ddmmyy(digits, birth).Put(century).Padded(serial, 2);
        if (DanishLastDigitFits(digits.View(), person))
            return DanishCprOf(digits, DanishLastDigit(digits.View()));
    }
}

// Four century digits (every year allows at least four), ten first serial
// digits, and of the ten second ones the four or five whose last digit exists
// and gives the sex: the second digit weighs 2, prime to 11, so the ten give
// ten of the eleven remainders.
constexpr std::uint64_t danishSerials = 4 * 10 * 4;

TNumberText DanishCprOfSerial(const TPerson& person, const TBirth& birth, std::uint64_t serial) {
    TNumberText digits;
    Ddmmyy(digits, birth)
        .Put(DanishCenturyDigits(birth.year)[serial / 40])
        .Put(DigitChar(static_cast<int>(serial / 4 % 10)));
    const TNumberText withSerial = WithNthAllowedDigit(
        digits, serial % 4, [&](std::string_view all) { return DanishLastDigitFits(all, person); });
    return DanishCprOf(withSerial, DanishLastDigit(withSerial.View()));
}

} // namespace

// Every number given here passes the modulus 11 test.
bool ReadsAsDanishCpr(std::string_view text) {
    return DigitsWith(text, 11, {6}, '-') &&
           WeightedSum(DigitsOf(text).View(), {4, 3, 2, 7, 6, 5, 4, 3, 2, 1}) % 11 == 0;
}

extern constinit const TCountryRule DanishCpr = PlainRule<DrawDanishCpr, DanishCprOfSerial>(
    "CPR-nummer", CenturyCoded, PerBirthDate(danishSerials));

} // namespace tavrinel::national_id
