// South Africa: identity number, "YYMMDDSSSSCAZ": the birth date, a serial
// (0000-4999 for women, 5000-9999 for men), 0 for a citizen, a digit once
// telling the race and now 8, and Luhn's check digit.
// Source: the Department of Home Affairs (dha.gov.za), which issues the
// numbers.

#include "identity/national_id/CountryRule.h"

namespace tavrinel::national_id {

namespace {

TNumberText SouthAfricanIdOf(const TBirth& birth, std::uint64_t serial) {
    // Then 0 for a citizen and the former race digit, now 8.
    TNumberText payload;
    Yymmdd(payload, birth).Padded(serial, 4).Put("08");
    return payload.Put(DigitChar(LuhnCheckDigit(payload.View())));
}

TNumberText DrawSouthAfricanId(const TPerson& person, const TBirth& birth, Random& random) {
    // Women 0000-4999, men 5000-9999.
    return SouthAfricanIdOf(birth, IsMale(person) ? Between(random, 5000, 9999)
                                                  : Between(random, 0, 4999));
}

// By serial, the serials of the sex but those whose middle digits are 50
// (x500-x509): a Slovenian EMŠO has its register 50 there, and with it the
// numbers may read alike (see CountryRule.h). 990 of each thousand.
constexpr std::uint64_t southAfricanSerials = 5 * 990;

TNumberText SouthAfricanIdOfSerial(const TPerson& person, const TBirth& birth,
                                   std::uint64_t serial) {
    const std::uint64_t inThousand = serial % 990;
    return SouthAfricanIdOf(birth, (IsMale(person) ? 5000 : 0) + serial / 990 * 1000 + inThousand +
                                       (inThousand < 500 ? 0 : 10));
}

} // namespace

extern constinit const TCountryRule SouthAfricanId =
    PlainRule<DrawSouthAfricanId, SouthAfricanIdOfSerial>("ID number", AnyBirthYear,
                                                          PerBirthDate(southAfricanSerials, 100));

} // namespace tavrinel::national_id
