// Austria: Sozialversicherungsnummer (Versicherungsnummer), "SSSC DDMMYY": a
// serial of three digits from 100, a check digit, the birth date. The check
// digit is the weighted sum of the other nine (weights 3 7 9 and 5 8 4 2 1 6)
// mod 11; a serial whose remainder is 10 is not issued. The century is not
// recorded.
// Source: Dachverband der österreichischen Sozialversicherungsträger, which
// issues the numbers.

#include "identity/national_id/CountryRule.h"

namespace tavrinel::national_id {

namespace {

int AustrianDateSum(const TNumberText& date) {
    return WeightedSum(date.View(), {5, 8, 4, 2, 1, 6});
}

// The check digit equals the remainder; 10 is never issued.
int AustrianRemainder(std::string_view serial, int dateSum) {
    return (WeightedSum(serial, {3, 7, 9}) + dateSum) % 11;
}

TNumberText AustrianVnrOf(TNumberText serial, int dateSum, const TNumberText& date) {
    const int check = AustrianRemainder(serial.View(), dateSum);
    return serial.Put(DigitChar(check)).Put(' ').Put(date.View());
}

TNumberText DrawAustrianVnr(const TPerson&, const TBirth& birth, Random& random) {
    // The century is not recorded: the date is DDMMYY.
    TNumberText date;
    Ddmmyy(date, birth);
    const int dateSum = AustrianDateSum(date);
    for (;;) {
        TNumberText number;
        number.Padded(Between(random, 100, 999), 3);
        if (AustrianRemainder(number.View(), dateSum) != 10)
            return AustrianVnrOf(number, dateSum, date);
    }
}

// Serial numbers 100-999: ninety leading pairs, then nine of the ten last
// digits (weighed 9, prime to 11).
constexpr std::uint64_t austrianSerials = 90 * 9;

TNumberText AustrianVnrOfSerial(const TPerson&, const TBirth& birth, std::uint64_t serial) {
    TNumberText date;
    Ddmmyy(date, birth);
    const int dateSum = AustrianDateSum(date);
    TNumberText leading;
    leading.Padded(10 + serial / 9, 2);
    const TNumberText number = WithNthAllowedDigit(leading, serial % 9, [&](std::string_view all) {
        return AustrianRemainder(all, dateSum) != 10;
    });
    return AustrianVnrOf(number, dateSum, date);
}

} // namespace

extern constinit const TCountryRule AustrianVnr = PlainRule<DrawAustrianVnr, AustrianVnrOfSerial>(
    "Sozialversicherungsnummer", AnyBirthYear, PerBirthDate(austrianSerials, 100));

} // namespace tavrinel::national_id
