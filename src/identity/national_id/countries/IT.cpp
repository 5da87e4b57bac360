// Italy: codice fiscale, sixteen characters: three letters of the surname and
// three of the given name (consonants first, then vowels, then X; a given
// name of four or more consonants skips the second), the birth year, a month
// letter from "ABCDEHLMPRST", the day plus 40 for women, the cadastral
// (Belfiore) code of the comune of birth (the place code) and a check letter.
// Where two people would share a code, some of its seven digits are written
// as the letters "LMNPQRSTUV" (omocodia).
// Source: the Agenzia delle Entrate, which issues the codes; the check letter
// is the one of the Decreto ministeriale of 23 December 1976.

#include "identity/national_id/CountryRule.h"
#include "store/Errors.h"

#include <span>
#include <string>

namespace tavrinel::national_id {

namespace {

bool IsVowel(char c) {
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u';
}

// The first letters of a name that a code takes: up to four consonants and
// three vowels, capitalised, and how many consonants there are in all.
struct TNameLetters {
    std::array<char, 4> consonants{};
    std::size_t consonantCount = 0;
    std::array<char, 3> vowels{};
    std::size_t vowelCount = 0;

    explicit TNameLetters(std::string_view name) {
        for (const char c : name) {
            if (c < 'a' || c > 'z')
                continue;
            const char capital = static_cast<char>(c - 'a' + 'A');
            if (!IsVowel(c)) {
                if (consonantCount < consonants.size())
                    consonants[consonantCount] = capital;
                ++consonantCount;
            } else if (vowelCount < vowels.size()) {
                vowels[vowelCount++] = capital;
            }
        }
    }

    // Consonants, then vowels, then X, to three letters.
    void PutCode(TNumberText& code) const {
        const std::size_t fromConsonants = std::min<std::size_t>(consonantCount, 3);
        code.Put(std::string_view(consonants.data(), fromConsonants));
        const std::size_t fromVowels = std::min(vowelCount, 3 - fromConsonants);
        code.Put(std::string_view(vowels.data(), fromVowels));
        for (std::size_t i = fromConsonants + fromVowels; i < 3; ++i)
            code.Put('X');
    }
};

void PutItalianGivenNameCode(TNumberText& code, std::string_view given) {
    // With four or more consonants the second is skipped.
    const TNameLetters letters(given);
    if (letters.consonantCount >= 4)
        code.Put(letters.consonants[0]).Put(letters.consonants[2]).Put(letters.consonants[3]);
    else
        letters.PutCode(code);
}

// The code up to its check character.
TNumberText ItalianCodeWithoutCheck(const TPerson& person, const TBirth& birth) {
    const std::string_view given = person.placeCode;
    std::array<char, 4> place{};
    const bool fits = given.size() == place.size() && [&] {
        std::transform(given.begin(), given.end(), place.begin(),
                       [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
        return place[0] >= 'A' && place[0] <= 'Z' &&
               AllDigits(std::string_view(place.data() + 1, 3));
    }();
    if (!fits)
        throw TavrinelError(
            "An Italian codice fiscale needs the Belfiore code of the birth comune, not \"" +
            std::string(person.placeCode) + "\"");
    TNumberText code;
    TNameLetters(person.surnameAscii).PutCode(code);
    PutItalianGivenNameCode(code, person.givenAscii);
    code.TwoDigits(birth.year % 100)
        .Put("ABCDEHLMPRST"[birth.month - 1])
        .TwoDigits(birth.day + (IsMale(person) ? 0 : 40))
        .Put(std::string_view(place.data(), place.size()));
    return code;
}

TNumberText DrawItalianCodiceFiscale(const TPerson& person, const TBirth& birth, Random&) {
    TNumberText code = ItalianCodeWithoutCheck(person, birth);
    return code.Put(OddPlaceTableLetter(code.View()));
}

// The code has no serial. Where two people would share one, the register
// writes some of its seven digits as letters instead (omocodia): each set of
// them is a serial.
constexpr std::array<std::size_t, 7> italianDigitPlaces = {14, 13, 12, 10, 9, 7, 6};
constexpr std::uint64_t italianSerials = std::uint64_t{1} << italianDigitPlaces.size();

TNumberText ItalianCodiceFiscaleOfSerial(const TPerson& person, const TBirth& birth,
                                         std::uint64_t serial) {
    TNumberText code = ItalianCodeWithoutCheck(person, birth);
    const std::span<char> chars = code.From(0);
    for (std::size_t i = 0; i < italianDigitPlaces.size(); ++i)
        if ((serial >> i & 1) != 0) {
            char& c = chars[italianDigitPlaces[i]];
            c = "LMNPQRSTUV"[Digit(c)];
        }
    return code.Put(OddPlaceTableLetter(code.View()));
}

} // namespace

extern constinit const TCountryRule ItalianCodiceFiscale =
    PlainRule<DrawItalianCodiceFiscale, ItalianCodiceFiscaleOfSerial>(
        "codice fiscale", AnyBirthYear, PerBirthDate(italianSerials, 100));

} // namespace tavrinel::national_id
