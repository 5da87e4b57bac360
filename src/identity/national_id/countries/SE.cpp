// Sweden: personnummer, written here in the twelve-digit form
// "YYYYMMDD-SSSC": the birth date, three serial digits, the last odd for men
// and even for women, and Luhn's check digit over YYMMDDSSS, as in the
// ten-digit form. The twelve-digit form names the century outright; the
// ten-digit one depends on the day it is read.
// Source: the Swedish Tax Agency (Skatteverket), which keeps the population
// register and publishes the number's form (SKV 704).

#include "identity/national_id/CountryRule.h"

namespace tavrinel::national_id {

namespace {

TNumberText SwedishPersonnummerOf(const TBirth& birth, const TNumberText& serial) {
    TNumberText checked;
    Yymmdd(checked, birth).Put(serial.View());
    // The twelve-digit form names the century outright: the ten-digit one
    // depends on the day it is read.
    TNumberText number;
    number.Padded(static_cast<std::uint64_t>(birth.year), 4).Put(checked.View().substr(2, 4));
    return number.Put('-').Put(serial.View()).Put(DigitChar(LuhnCheckDigit(checked.View())));
}

TNumberText DrawSwedishPersonnummer(const TPerson& person, const TBirth& birth, Random& random) {
    // The last serial digit, which gives the sex, is drawn before the other two.
    const int sexDigit = static_cast<int>(SerialForSex(random, 0, 9, person.sex));
    TNumberText serial;
    RandomDigits(serial, random, 2).Put(DigitChar(sexDigit));
    return SwedishPersonnummerOf(birth, serial);
}

constexpr std::uint64_t swedishSerials = 100 * 5;

TNumberText SwedishPersonnummerOfSerial(const TPerson& person, const TBirth& birth,
                                        std::uint64_t serial) {
    TNumberText digits;
    digits.Padded(serial / 5, 2)
        .Put(DigitChar(static_cast<int>(NthForSex(0, person.sex, serial % 5))));
    return SwedishPersonnummerOf(birth, digits);
}

} // namespace

extern constinit const TCountryRule SwedishPersonnummer =
    PlainRule<DrawSwedishPersonnummer, SwedishPersonnummerOfSerial>("personnummer", CenturyCoded,
                                                                    PerBirthDate(swedishSerials));

} // namespace tavrinel::national_id
