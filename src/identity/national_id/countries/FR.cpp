// France: numéro d'inscription au répertoire (NIR), "S YY MM DD CCC SSS KK":
// the sex (1 men, 2 women), the birth year and month, the département (DD)
// and commune of birth (the INSEE code, the place code), a serial, and the key,
// 97 less the thirteen digits mod 97, Corsica's 2A and 2B counting as 19 and
// 18.
// Source: INSEE, which keeps the register (Répertoire national
// d'identification des personnes physiques, RNIPP) and the commune codes.

#include "identity/national_id/CountryRule.h"
#include "store/Errors.h"

#include <string>

namespace tavrinel::national_id {

namespace {

struct TFrenchPlace {
    std::string_view code;
    bool corsican;
};

TFrenchPlace RequireFrenchPlace(const TPerson& person) {
    const std::string_view place = person.placeCode;
    const bool corsican =
        place.size() == 5 && place[0] == '2' && (place[1] == 'A' || place[1] == 'B');
    if (place.size() != 5 || !AllDigits(place.substr(corsican ? 2 : 0)))
        throw TavrinelError("A French NIR needs the INSEE code of the birth commune, not \"" +
                            std::string(place) + "\"");
    return {place, corsican};
}

TNumberText FrenchNirOf(const TPerson& person, const TBirth& birth, const TFrenchPlace& place,
                        std::uint64_t serial) {
    TNumberText number;
    number.Put(IsMale(person) ? '1' : '2')
        .TwoDigits(birth.year % 100)
        .TwoDigits(birth.month)
        .Put(place.code)
        .Padded(serial, 3);
    // Corsica's 2A and 2B count as 19 and 18 in the key.
    std::uint64_t checked = 0;
    const std::string_view digits = number.View();
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const int digit = !place.corsican || i < 5 || i > 6 ? Digit(digits[i])
                          : i == 5                          ? 1
                          : place.code[1] == 'A'            ? 9
                                                            : 8;
        checked = checked * 10 + static_cast<std::uint64_t>(digit);
    }
    number.TwoDigits(static_cast<int>(97 - checked % 97));
    return TNumberText().Grouped(number.View(), {1, 2, 2, 2, 3, 3, 2}, ' ');
}

TNumberText DrawFrenchNir(const TPerson& person, const TBirth& birth, Random& random) {
    const TFrenchPlace place = RequireFrenchPlace(person);
    return FrenchNirOf(person, birth, place, Between(random, 1, 999));
}

// The number holds the month but not the day, so each day of the month has its
// own 32 of the serials 001-999.
constexpr std::uint64_t frenchSerials = 999 / 31;

TNumberText FrenchNirOfSerial(const TPerson& person, const TBirth& birth, std::uint64_t serial) {
    const TFrenchPlace place = RequireFrenchPlace(person);
    const auto day = static_cast<std::uint64_t>(birth.day - 1);
    return FrenchNirOf(person, birth, place, day * frenchSerials + serial + 1);
}

} // namespace

extern constinit const TCountryRule FrenchNir = PlainRule<DrawFrenchNir, FrenchNirOfSerial>(
    "NIR", TwoDigitYear, PerBirthDate(frenchSerials, 100));

} // namespace tavrinel::national_id
