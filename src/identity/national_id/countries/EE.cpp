// Estonia: isikukood, "GYYMMDDSSSC": the first digit gives the century and
// the sex (3 and 4 for men and women born in the 1900s, 5 and 6 from 2000),
// then the birth date, a serial and a check digit: the weighted sum (weights
// 1 to 9, 1) mod 11, or where that is 10 the sum by weights 3 to 9, 1 to 3
// mod 11, a second 10 giving 0.
// Source: the Estonian standard EVS 585 and the regulation on personal
// identification codes published in the Riigi Teataja; the population
// register (Rahvastikuregister) issues the codes.

#include "identity/national_id/CountryRule.h"

namespace tavrinel::national_id {

namespace {

TNumberText EstonianIsikukoodOf(const TPerson& person, const TBirth& birth, std::uint64_t serial) {
    const int first = (BornFrom2000(birth) ? 5 : 3) + (IsMale(person) ? 0 : 1);
    TNumberText digits;
    Yymmdd(digits.Put(DigitChar(first)), birth).Padded(serial, 3);
    int check = WeightedSum(digits.View(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 1}) % 11;
    if (check == 10)
        check = WeightedSum(digits.View(), {3, 4, 5, 6, 7, 8, 9, 1, 2, 3}) % 11 % 10;
    return digits.Put(DigitChar(check));
}

TNumberText DrawEstonianIsikukood(const TPerson& person, const TBirth& birth, Random& random) {
    return EstonianIsikukoodOf(person, birth, random.Below(1000));
}

// By serial, the first serial digit, then of the hundred next two those
// that read as neither a Norwegian fødselsnummer nor a PESEL (see
// CountryRule.h): at least 86 of the hundred, whatever the rest (counted
// over the remainders the first eight digits leave in the sums of all three).
constexpr std::uint64_t estonianBlockSerials = 86;

TNumberText EstonianIsikukoodOfSerial(const TPerson& person, const TBirth& birth,
                                      std::uint64_t serial) {
    return NthNotReadAs(100, serial % estonianBlockSerials,
                        [&](std::uint64_t next) -> std::optional<TNumberText> {
                            return EstonianIsikukoodOf(person, birth,
                                                       serial / estonianBlockSerials * 100 + next);
                        },
                        {ReadsAsNorwegianFodselsnummer, ReadsAsPolishPesel});
}

} // namespace

extern constinit const TCountryRule EstonianIsikukood =
    PlainRule<DrawEstonianIsikukood, EstonianIsikukoodOfSerial>(
        "isikukood", CenturyCoded, PerBirthDate(10 * estonianBlockSerials));

} // namespace tavrinel::national_id
