#include "generation/NationalIds.h"

#include "generation/FixedText.h"
#include "generation/Random.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>

namespace tavrinel {

namespace {

// ---- Digits and dates ------------------------------------------------------

int Digit(char c) {
    return c - '0';
}
char DigitChar(int digit) {
    return static_cast<char>('0' + digit);
}

// A number built in place, so that drawing one allocates nothing until it is
// handed out. The longest, a codice fiscale of someone born before year 1,
// has 34 characters.
class TNumberText : public TFixedText<TNumberText, 64> {
public:
    static constexpr const char* TooLong = "an identity number longer than 64 characters";

    // Zero-padded to `width`; a wider value keeps all its digits.
    TNumberText& Padded(std::uint64_t value, std::size_t width) {
        std::array<char, 20> reversed;
        std::size_t count = 0;
        do {
            reversed[count++] = DigitChar(static_cast<int>(value % 10));
            value /= 10;
        } while (value != 0);
        for (std::size_t i = count; i < width; ++i)
            Put('0');
        while (count > 0)
            Put(reversed[--count]);
        return *this;
    }
    // Negative values print as their 64-bit two's complement, as they always have.
    TNumberText& TwoDigits(int value) { return Padded(static_cast<std::uint64_t>(value), 2); }
    // "123456789" with sizes {3, 3, 3} and ' ' appends "123 456 789".
    TNumberText& Grouped(std::string_view text, std::initializer_list<std::size_t> sizes,
                         char separator) {
        std::size_t start = 0;
        for (const std::size_t size : sizes) {
            if (start > 0)
                Put(separator);
            Put(text.substr(start, size));
            start += size;
        }
        return *this;
    }
};

// The birth date taken apart once: QDate works out each part from the day
// number on every call.
struct TBirth {
    int year;
    int month;
    int day;
};

TNumberText& Yymmdd(TNumberText& text, const TBirth& birth) {
    return text.TwoDigits(birth.year % 100).TwoDigits(birth.month).TwoDigits(birth.day);
}
TNumberText& Ddmmyy(TNumberText& text, const TBirth& birth) {
    return text.TwoDigits(birth.day).TwoDigits(birth.month).TwoDigits(birth.year % 100);
}

std::uint64_t Between(Random& random, std::uint64_t low, std::uint64_t high) {
    return low + random.Below(high - low + 1);
}

std::uint64_t PowerOfTen(int exponent) {
    std::uint64_t power = 1;
    for (int i = 0; i < exponent; ++i)
        power *= 10;
    return power;
}

TNumberText& RandomDigits(TNumberText& text, Random& random, int count) {
    return text.Padded(random.Below(PowerOfTen(count)), static_cast<std::size_t>(count));
}

// The value of a run of digits short enough for 64 bits.
std::uint64_t ValueOf(std::string_view digits) {
    std::uint64_t value = 0;
    for (const char c : digits)
        value = value * 10 + static_cast<std::uint64_t>(Digit(c));
    return value;
}

// A number in [low, high] whose last digit is odd for men and even for women,
// the way most registers mark the sex.
std::uint64_t SerialForSex(Random& random, std::uint64_t low, std::uint64_t high, TSex sex) {
    const std::uint64_t parity = sex == TSex::Male ? 1 : 0;
    const std::uint64_t first = low % 2 == parity ? low : low + 1;
    const std::uint64_t last = high % 2 == parity ? high : high - 1;
    return first + 2 * random.Below((last - first) / 2 + 1);
}

int WeightedSum(std::string_view digits, std::initializer_list<int> weights) {
    int sum = 0;
    auto weight = weights.begin();
    for (std::size_t i = 0; i < digits.size() && weight != weights.end(); ++i, ++weight)
        sum += Digit(digits[i]) * *weight;
    return sum;
}

int LuhnCheckDigit(std::string_view payload) {
    int sum = 0;
    bool doubled = true;
    for (auto it = payload.rbegin(); it != payload.rend(); ++it, doubled = !doubled) {
        int digit = Digit(*it);
        if (doubled)
            digit = digit * 2 > 9 ? digit * 2 - 9 : digit * 2;
        sum += digit;
    }
    return (10 - sum % 10) % 10;
}

// Weights 1..10 for those born before 1997, 10..1 after; nothing for a
// remainder of 10.
std::optional<int> HungarianCheck(std::string_view firstTenDigits, bool before1997) {
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += Digit(firstTenDigits[static_cast<std::size_t>(i)]) * (before1997 ? i + 1 : 10 - i);
    if (sum % 11 == 10)
        return std::nullopt;
    return sum % 11;
}

bool IsMale(const TPerson& person) {
    return person.sex == TSex::Male;
}
bool BornFrom2000(const TBirth& birth) {
    return birth.year >= 2000;
}

bool AllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int RequireDigitCode(const TPerson& person, std::string_view what) {
    if (person.placeCode.size() != 1 || !AllDigits(person.placeCode))
        throw std::invalid_argument(std::string(what) +
                                    " needs a single digit for the place, not \"" +
                                    std::string(person.placeCode) + "\"");
    return Digit(person.placeCode[0]);
}

// ---- Countries without anything personal in the number ----------------------

TNumberText AustralianTfn(const TPerson&, const TBirth&, Random& random) {
    for (;;) {
        TNumberText digits;
        digits.Padded(Between(random, 10000000, 99999999), 8);
        // The last weight is 10, so the check digit equals the remainder.
        const int check = WeightedSum(digits.View(), {1, 4, 3, 7, 5, 8, 6, 9}) % 11;
        if (check != 10) {
            digits.Put(DigitChar(check));
            return TNumberText().Grouped(digits.View(), {3, 3, 3}, ' ');
        }
    }
}

TNumberText CypriotTic(const TPerson&, const TBirth&, Random& random) {
    // Individuals' codes start with 0.
    TNumberText number;
    RandomDigits(number.Put('0'), random, 7);
    constexpr std::array<int, 10> evenPlaceValues = {1, 0, 5, 7, 9, 13, 15, 17, 19, 21};
    const std::string_view digits = number.View();
    int sum = 0;
    for (std::size_t i = 0; i < digits.size(); ++i)
        sum += i % 2 == 0 ? evenPlaceValues[static_cast<std::size_t>(Digit(digits[i]))]
                          : Digit(digits[i]);
    return number.Put(static_cast<char>('A' + sum % 26));
}

int Iso7064Mod11_10(std::string_view digits) {
    int product = 10;
    for (const char c : digits) {
        int sum = (Digit(c) + product) % 10;
        if (sum == 0)
            sum = 10;
        product = sum * 2 % 11;
    }
    return (11 - product) % 10;
}

bool HasThreeInARow(const std::array<int, 10>& digits) {
    for (std::size_t i = 2; i < digits.size(); ++i)
        if (digits[i] == digits[i - 1] && digits[i] == digits[i - 2])
            return true;
    return false;
}

void Shuffle(std::array<int, 10>& items, Random& random) {
    for (std::size_t i = items.size(); i > 1; --i)
        std::swap(items[i - 1], items[random.Below(i)]);
}

TNumberText GermanIdNr(const TPerson&, const TBirth&, Random& random) {
    // Of the first ten digits exactly one appears twice or three times (never
    // three in a row), every other at most once, and the first is not 0.
    for (;;) {
        std::array<int, 10> pool = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        Shuffle(pool, random);
        const std::size_t repeats = 2 + random.Below(2);
        std::array<int, 10> digits{};
        std::fill_n(digits.begin(), repeats, pool[0]);
        std::copy_n(pool.begin() + 1, 10 - repeats, digits.begin() + repeats);
        Shuffle(digits, random);
        if (digits[0] == 0 || HasThreeInARow(digits))
            continue;
        TNumberText text;
        for (const int digit : digits)
            text.Put(DigitChar(digit));
        text.Put(DigitChar(Iso7064Mod11_10(text.View())));
        return TNumberText().Grouped(text.View(), {2, 3, 3, 3}, ' ');
    }
}

TNumberText DutchBsn(const TPerson&, const TBirth&, Random& random) {
    for (;;) {
        TNumberText digits;
        digits.Padded(Between(random, 10000000, 69999999), 8);
        const int check = WeightedSum(digits.View(), {9, 8, 7, 6, 5, 4, 3, 2}) % 11;
        if (check != 10) {
            digits.Put(DigitChar(check));
            return TNumberText().Grouped(digits.View(), {4, 2, 3}, '.');
        }
    }
}

TNumberText NewZealandIrd(const TPerson&, const TBirth&, Random& random) {
    for (;;) {
        TNumberText digits;
        digits.Padded(Between(random, 10000000, 14999999), 8);
        int check = (11 - WeightedSum(digits.View(), {3, 2, 7, 6, 5, 4, 3, 2}) % 11) % 11;
        if (check == 10)
            check = (11 - WeightedSum(digits.View(), {7, 4, 3, 2, 5, 2, 7, 6}) % 11) % 11;
        if (check != 10) {
            digits.Put(DigitChar(check));
            return TNumberText().Grouped(digits.View(), {3, 3, 3}, '-');
        }
    }
}

TNumberText PortugueseNif(const TPerson&, const TBirth&, Random& random) {
    // Individuals' numbers start with 1 or 2. The seven digits after it are
    // drawn first.
    const std::uint64_t rest = random.Below(PowerOfTen(7));
    TNumberText number;
    number.Put(DigitChar(static_cast<int>(Between(random, 1, 2)))).Padded(rest, 7);
    const int check = 11 - WeightedSum(number.View(), {9, 8, 7, 6, 5, 4, 3, 2}) % 11;
    return number.Put(DigitChar(check >= 10 ? 0 : check));
}

TNumberText SpanishDni(const TPerson&, const TBirth&, Random& random) {
    const std::uint64_t number = Between(random, 1000000, 79999999);
    return TNumberText().Padded(number, 8).Put("TRWAGMYFPDXBNJZSQVHLCKE"[number % 23]);
}

TNumberText SwissAhv(const TPerson&, const TBirth&, Random& random) {
    TNumberText payload;
    RandomDigits(payload.Put("756"), random, 9);
    const std::string_view digits = payload.View();
    int sum = 0;
    for (std::size_t i = 0; i < digits.size(); ++i)
        sum += Digit(digits[i]) * (i % 2 == 0 ? 1 : 3);
    payload.Put(DigitChar((10 - sum % 10) % 10));
    return TNumberText().Grouped(payload.View(), {3, 4, 4, 2}, '.');
}

TNumberText TunisianCin(const TPerson&, const TBirth&, Random& random) {
    return TNumberText().Padded(Between(random, 1, 14999999), 8);
}

TNumberText BritishNino(const TPerson&, const TBirth&, Random& random) {
    for (;;) {
        const std::array<char, 2> prefix = {static_cast<char>('A' + random.Below(26)),
                                            static_cast<char>('A' + random.Below(26))};
        const std::string_view prefixText(prefix.data(), prefix.size());
        if (!IsAllocatedInsurancePrefix(prefixText))
            continue;
        TNumberText digits;
        RandomDigits(digits, random, 6);
        TNumberText number;
        number.Put(prefixText).Put(' ').Grouped(digits.View(), {2, 2, 2}, ' ').Put(' ');
        return number.Put("ABCD"[random.Below(4)]);
    }
}

TNumberText AmericanSsn(const TPerson&, const TBirth&, Random& random) {
    // Numbers once printed in advertising or wallets, never valid for a person.
    constexpr std::array<std::string_view, 3> voided = {"078-05-1120", "457-55-5462",
                                                        "219-09-9999"};
    for (;;) {
        const std::uint64_t area = Between(random, 1, 899);
        if (area == 666)
            continue;
        // The serial is drawn before the group.
        const std::uint64_t serial = Between(random, 1, 9999);
        const std::uint64_t group = Between(random, 1, 99);
        TNumberText number;
        number.Padded(area, 3).Put('-').Padded(group, 2).Put('-').Padded(serial, 4);
        if (std::find(voided.begin(), voided.end(), number.View()) == voided.end())
            return number;
    }
}

TNumberText UruguayanCedula(const TPerson&, const TBirth&, Random& random) {
    TNumberText digits;
    digits.Padded(Between(random, 1000000, 6999999), 7);
    TNumberText number;
    number.Grouped(digits.View(), {1, 3, 3}, '.').Put('-');
    return number.Put(DigitChar(UruguayanCheckDigit(digits.View())));
}

// ---- Countries whose number carries the place of registration ---------------

TNumberText BrazilianCpf(const TPerson& person, const TBirth&, Random& random) {
    const int region = RequireDigitCode(person, "A Brazilian CPF");
    for (;;) {
        TNumberText digits;
        RandomDigits(digits, random, 8).Put(DigitChar(region));
        const std::string_view base = digits.View();
        if (std::all_of(base.begin(), base.end(), [&](char c) { return c == base[0]; }))
            continue;
        const int first = (11 - WeightedSum(base, {10, 9, 8, 7, 6, 5, 4, 3, 2}) % 11) % 11 % 10;
        const int second =
            (11 - (WeightedSum(base, {11, 10, 9, 8, 7, 6, 5, 4, 3}) + 2 * first) % 11) % 11 % 10;
        TNumberText number;
        number.Grouped(base, {3, 3, 3}, '.').Put('-');
        return number.Put(DigitChar(first)).Put(DigitChar(second));
    }
}

TNumberText CanadianSin(const TPerson& person, const TBirth&, Random& random) {
    TNumberText payload;
    payload.Put(DigitChar(RequireDigitCode(person, "A Canadian SIN")));
    RandomDigits(payload, random, 7);
    payload.Put(DigitChar(LuhnCheckDigit(payload.View())));
    return TNumberText().Grouped(payload.View(), {3, 3, 3}, ' ');
}

// ---- Countries whose number carries the birth date and sex ------------------

TNumberText AustrianVnr(const TPerson&, const TBirth& birth, Random& random) {
    // The century is not recorded: the date is DDMMYY.
    TNumberText date;
    Ddmmyy(date, birth);
    const int dateSum = WeightedSum(date.View(), {5, 8, 4, 2, 1, 6});
    for (;;) {
        TNumberText number;
        number.Padded(Between(random, 100, 999), 3);
        const int check = (WeightedSum(number.View(), {3, 7, 9}) + dateSum) % 11;
        if (check != 10)
            return number.Put(DigitChar(check)).Put(' ').Put(date.View());
    }
}

TNumberText BelgianNn(const TPerson& person, const TBirth& birth, Random& random) {
    TNumberText digits;
    Yymmdd(digits, birth).Padded(SerialForSex(random, 1, 997, person.sex), 3);
    // From 2000 on the check is taken as though a 2 stood before the date.
    const std::uint64_t checked =
        ValueOf(digits.View()) + (BornFrom2000(birth) ? 2000000000ULL : 0);
    digits.TwoDigits(static_cast<int>(97 - checked % 97));
    TNumberText number;
    number.Grouped(digits.View(), {2, 2, 2}, '.').Put('-');
    return number.Grouped(digits.View().substr(6), {3, 2}, '.');
}

TNumberText CzechRodneCislo(const TPerson& person, const TBirth& birth, Random& random) {
    TNumberText date;
    date.TwoDigits(birth.year % 100)
        .TwoDigits(birth.month + (IsMale(person) ? 0 : 50))
        .TwoDigits(birth.day);
    // Numbers given before 1954 have three digits after the slash and no check.
    if (birth.year < 1954)
        return date.Put('/').Padded(Between(random, 1, 999), 3);
    const std::uint64_t dateValue = ValueOf(date.View());
    for (;;) {
        const std::uint64_t serial = random.Below(1000);
        int check = static_cast<int>((dateValue * 1000 + serial) % 11);
        if (check == 10) {
            // Before 1985 a remainder of ten was written as 0; since then such
            // serials are skipped.
            if (birth.year >= 1985)
                continue;
            check = 0;
        }
        return date.Put('/').Padded(serial, 3).Put(DigitChar(check));
    }
}

TNumberText DanishCpr(const TPerson& person, const TBirth& birth, Random& random) {
    // The seventh digit together with the year gives the century.
    const int year = birth.year;
    const std::string_view centuryDigits = year < 1937   ? "0123"
                                           : year < 2000 ? "012349"
                                           : year < 2037 ? "456789"
                                                         : "5678";
    for (;;) {
        // The two serial digits are drawn before the century digit.
        const std::uint64_t serial = random.Below(100);
        const char century = centuryDigits[random.Below(centuryDigits.size())];
        TNumberText digits;
        Ddmmyy(digits, birth).Put(century).Padded(serial, 2);
        // Every number issued before 2007 also passes the old modulus 11 test,
        // which some systems still apply.
        const int last = (11 - WeightedSum(digits.View(), {4, 3, 2, 7, 6, 5, 4, 3, 2}) % 11) % 11;
        if (last == 10 || (last % 2 == 1) != IsMale(person))
            continue;
        TNumberText number;
        number.Put(digits.View().substr(0, 6)).Put('-').Put(digits.View().substr(6));
        return number.Put(DigitChar(last));
    }
}

TNumberText EstonianIsikukood(const TPerson& person, const TBirth& birth, Random& random) {
    // 3 and 4 for men and women born in the 1900s, 5 and 6 from 2000.
    const int first = (BornFrom2000(birth) ? 5 : 3) + (IsMale(person) ? 0 : 1);
    TNumberText digits;
    RandomDigits(Yymmdd(digits.Put(DigitChar(first)), birth), random, 3);
    int check = WeightedSum(digits.View(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 1}) % 11;
    if (check == 10)
        check = WeightedSum(digits.View(), {3, 4, 5, 6, 7, 8, 9, 1, 2, 3}) % 11 % 10;
    return digits.Put(DigitChar(check));
}

TNumberText FinnishHetu(const TPerson& person, const TBirth& birth, Random& random,
                        bool synthetic) {
    // 900-999 is kept for test persons; real ones start at 002.
    const std::uint64_t individual = synthetic ? SerialForSex(random, 900, 999, person.sex)
                                               : SerialForSex(random, 2, 899, person.sex);
    TNumberText date;
    Ddmmyy(date, birth);
    constexpr std::string_view checkCharacters = "0123456789ABCDEFHJKLMNPRSTUVWXY";
    const std::uint64_t checked = ValueOf(date.View()) * 1000 + individual;
    TNumberText number;
    number.Put(date.View()).Put(BornFrom2000(birth) ? 'A' : '-').Padded(individual, 3);
    return number.Put(checkCharacters[checked % 31]);
}

TNumberText FrenchNir(const TPerson& person, const TBirth& birth, Random& random) {
    const std::string_view place = person.placeCode;
    const bool corsican =
        place.size() == 5 && place[0] == '2' && (place[1] == 'A' || place[1] == 'B');
    if (place.size() != 5 || !AllDigits(place.substr(corsican ? 2 : 0)))
        throw std::invalid_argument(
            "A French NIR needs the INSEE code of the birth commune, not \"" + std::string(place) +
            "\"");
    TNumberText number;
    number.Put(IsMale(person) ? '1' : '2')
        .TwoDigits(birth.year % 100)
        .TwoDigits(birth.month)
        .Put(place)
        .Padded(Between(random, 1, 999), 3);
    // Corsica's 2A and 2B count as 19 and 18 in the key.
    std::uint64_t checked = 0;
    const std::string_view digits = number.View();
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const int digit = !corsican || i < 5 || i > 6 ? Digit(digits[i])
                          : i == 5                    ? 1
                          : place[1] == 'A'           ? 9
                                                      : 8;
        checked = checked * 10 + static_cast<std::uint64_t>(digit);
    }
    number.TwoDigits(static_cast<int>(97 - checked % 97));
    return TNumberText().Grouped(number.View(), {1, 2, 2, 2, 3, 3, 2}, ' ');
}

TNumberText HungarianSzemelyiSzam(const TPerson& person, const TBirth& birth, Random& random) {
    // 1 and 2 for men and women born in the 1900s, 3 and 4 from 2000.
    const int first = (BornFrom2000(birth) ? 3 : 1) + (IsMale(person) ? 0 : 1);
    for (;;) {
        TNumberText digits;
        RandomDigits(Yymmdd(digits.Put(DigitChar(first)), birth), random, 3);
        if (const std::optional<int> check = HungarianCheck(digits.View(), birth.year < 1997)) {
            const std::string_view text = digits.View();
            TNumberText number;
            number.Put(text.substr(0, 1)).Put('-').Put(text.substr(1, 6)).Put('-');
            return number.Put(text.substr(7)).Put(DigitChar(*check));
        }
    }
}

TNumberText IcelandicKennitala(const TPerson&, const TBirth& birth, Random& random) {
    for (;;) {
        TNumberText digits;
        Ddmmyy(digits, birth).Padded(Between(random, 20, 99), 2);
        const int check = (11 - WeightedSum(digits.View(), {3, 2, 7, 6, 5, 4, 3, 2}) % 11) % 11;
        if (check == 10)
            continue;
        // The last digit is the century: 9 for the 1900s, 0 for the 2000s.
        TNumberText number;
        number.Put(digits.View().substr(0, 6)).Put('-').Put(digits.View().substr(6));
        return number.Put(DigitChar(check)).Put(BornFrom2000(birth) ? '0' : '9');
    }
}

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

char ItalianCheckCharacter(std::string_view code) {
    constexpr std::array<int, 26> oddPlaceValues = {1,  0,  5,  7,  9,  13, 15, 17, 19,
                                                    21, 2,  4,  18, 20, 11, 3,  6,  8,
                                                    12, 14, 16, 10, 22, 25, 24, 23};
    int sum = 0;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        const int index = c >= 'A' ? c - 'A' : Digit(c);
        sum += i % 2 == 0 ? oddPlaceValues[static_cast<std::size_t>(index)] : index;
    }
    return static_cast<char>('A' + sum % 26);
}

TNumberText ItalianCodiceFiscale(const TPerson& person, const TBirth& birth, Random&) {
    const std::string_view given = person.placeCode;
    std::array<char, 4> place{};
    const bool fits = given.size() == place.size() && [&] {
        std::transform(given.begin(), given.end(), place.begin(),
                       [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
        return place[0] >= 'A' && place[0] <= 'Z' &&
               AllDigits(std::string_view(place.data() + 1, 3));
    }();
    if (!fits)
        throw std::invalid_argument(
            "An Italian codice fiscale needs the Belfiore code of the birth comune, not \"" +
            std::string(person.placeCode) + "\"");
    TNumberText code;
    TNameLetters(person.surnameAscii).PutCode(code);
    PutItalianGivenNameCode(code, person.givenAscii);
    code.TwoDigits(birth.year % 100)
        .Put("ABCDEHLMPRST"[birth.month - 1])
        .TwoDigits(birth.day + (IsMale(person) ? 0 : 40))
        .Put(std::string_view(place.data(), place.size()));
    return code.Put(ItalianCheckCharacter(code.View()));
}

TNumberText NorwegianFodselsnummer(const TPerson& person, const TBirth& birth, Random& random,
                                   bool synthetic) {
    // Individual numbers 000-499 belong to the 1900s, 500-999 to 2000-2039;
    // test persons have 80 added to the month.
    TNumberText date;
    date.TwoDigits(birth.day).TwoDigits(birth.month + (synthetic ? 80 : 0));
    date.TwoDigits(birth.year % 100);
    for (;;) {
        const std::uint64_t individual = BornFrom2000(birth)
                                             ? SerialForSex(random, 500, 999, person.sex)
                                             : SerialForSex(random, 0, 499, person.sex);
        TNumberText digits = date;
        digits.Padded(individual, 3);
        const int first = (11 - WeightedSum(digits.View(), {3, 7, 6, 1, 8, 9, 4, 5, 2}) % 11) % 11;
        if (first == 10)
            continue;
        digits.Put(DigitChar(first));
        const int second =
            (11 - WeightedSum(digits.View(), {5, 4, 3, 2, 7, 6, 5, 4, 3, 2}) % 11) % 11;
        if (second != 10)
            return digits.Put(DigitChar(second));
    }
}

TNumberText PolishPesel(const TPerson& person, const TBirth& birth, Random& random) {
    // The century is in the month: plus 20 from 2000.
    TNumberText digits;
    digits.TwoDigits(birth.year % 100)
        .TwoDigits(birth.month + (BornFrom2000(birth) ? 20 : 0))
        .TwoDigits(birth.day)
        .Padded(SerialForSex(random, 0, 9999, person.sex), 4);
    const int check = (10 - WeightedSum(digits.View(), {1, 3, 7, 9, 1, 3, 7, 9, 1, 3}) % 10) % 10;
    return digits.Put(DigitChar(check));
}

TNumberText SlovenianEmso(const TPerson& person, const TBirth& birth, Random& random) {
    // 50 is the register of Slovenia; 000-499 for men, 500-999 for women.
    TNumberText prefix;
    prefix.TwoDigits(birth.day).TwoDigits(birth.month);
    prefix.Padded(static_cast<std::uint64_t>(birth.year % 1000), 3).Put("50");
    for (;;) {
        TNumberText digits = prefix;
        digits.Padded(IsMale(person) ? Between(random, 0, 499) : Between(random, 500, 999), 3);
        const int remainder = WeightedSum(digits.View(), {7, 6, 5, 4, 3, 2, 7, 6, 5, 4, 3, 2}) % 11;
        if (remainder != 1)
            return digits.Put(DigitChar(remainder == 0 ? 0 : 11 - remainder));
    }
}

TNumberText SouthAfricanId(const TPerson& person, const TBirth& birth, Random& random) {
    // Women 0000-4999, men 5000-9999; then 0 for a citizen and the former race digit, now 8.
    TNumberText payload;
    Yymmdd(payload, birth)
        .Padded(IsMale(person) ? Between(random, 5000, 9999) : Between(random, 0, 4999), 4)
        .Put("08");
    return payload.Put(DigitChar(LuhnCheckDigit(payload.View())));
}

TNumberText SwedishPersonnummer(const TPerson& person, const TBirth& birth, Random& random) {
    // The last serial digit, which gives the sex, is drawn before the other two.
    const int sexDigit = static_cast<int>(SerialForSex(random, 0, 9, person.sex));
    TNumberText serial;
    RandomDigits(serial, random, 2).Put(DigitChar(sexDigit));
    TNumberText checked;
    Yymmdd(checked, birth).Put(serial.View());
    // The twelve-digit form names the century outright: the ten-digit one
    // depends on the day it is read.
    TNumberText number;
    number.Padded(static_cast<std::uint64_t>(birth.year), 4).Put(checked.View().substr(2, 4));
    return number.Put('-').Put(serial.View()).Put(DigitChar(LuhnCheckDigit(checked.View())));
}

// ---- The table --------------------------------------------------------------

using TDraw = TNumberText (*)(const TPerson&, const TBirth&, Random&, bool synthetic);

template <TNumberText (*Draw)(const TPerson&, const TBirth&, Random&)>
TNumberText WithoutSyntheticSeries(const TPerson& person, const TBirth& birth, Random& random,
                                   bool) {
    return Draw(person, birth, random);
}

struct TCountryRule {
    std::string_view iso;
    std::string_view kind;
    TBirthYears birthYears;
    TDraw draw;
};

// Numbers whose digits give the century as well as the year.
constexpr TBirthYears CenturyCoded = {1900, 2039};
// Two digits hold the year only from year 1 on.
constexpr TBirthYears TwoDigitYear = {1, AnyBirthYear.last};

constexpr std::array<TCountryRule, 30> countryRules = {{
    {"AT", "Sozialversicherungsnummer", AnyBirthYear, WithoutSyntheticSeries<AustrianVnr>},
    {"AU", "TFN", AnyBirthYear, WithoutSyntheticSeries<AustralianTfn>},
    {"BE", "Rijksregisternummer", CenturyCoded, WithoutSyntheticSeries<BelgianNn>},
    {"BR", "CPF", AnyBirthYear, WithoutSyntheticSeries<BrazilianCpf>},
    {"CA", "SIN", AnyBirthYear, WithoutSyntheticSeries<CanadianSin>},
    {"CH", "AHV-Nummer", AnyBirthYear, WithoutSyntheticSeries<SwissAhv>},
    {"CY", "TIC", AnyBirthYear, WithoutSyntheticSeries<CypriotTic>},
    {"CZ", "rodné číslo", CenturyCoded, WithoutSyntheticSeries<CzechRodneCislo>},
    {"DE", "IdNr", AnyBirthYear, WithoutSyntheticSeries<GermanIdNr>},
    {"DK", "CPR-nummer", CenturyCoded, WithoutSyntheticSeries<DanishCpr>},
    {"EE", "isikukood", CenturyCoded, WithoutSyntheticSeries<EstonianIsikukood>},
    {"ES", "DNI", AnyBirthYear, WithoutSyntheticSeries<SpanishDni>},
    {"FI", "henkilötunnus", CenturyCoded, FinnishHetu},
    {"FR", "NIR", TwoDigitYear, WithoutSyntheticSeries<FrenchNir>},
    {"GB", "National Insurance number", AnyBirthYear, WithoutSyntheticSeries<BritishNino>},
    {"GL", "CPR-nummer", CenturyCoded, WithoutSyntheticSeries<DanishCpr>},
    {"HU", "személyi szám", CenturyCoded, WithoutSyntheticSeries<HungarianSzemelyiSzam>},
    {"IS", "kennitala", CenturyCoded, WithoutSyntheticSeries<IcelandicKennitala>},
    {"IT", "codice fiscale", AnyBirthYear, WithoutSyntheticSeries<ItalianCodiceFiscale>},
    {"NL", "BSN", AnyBirthYear, WithoutSyntheticSeries<DutchBsn>},
    {"NO", "fødselsnummer", CenturyCoded, NorwegianFodselsnummer},
    {"NZ", "IRD number", AnyBirthYear, WithoutSyntheticSeries<NewZealandIrd>},
    {"PL", "PESEL", CenturyCoded, WithoutSyntheticSeries<PolishPesel>},
    {"PT", "NIF", AnyBirthYear, WithoutSyntheticSeries<PortugueseNif>},
    {"SE", "personnummer", CenturyCoded, WithoutSyntheticSeries<SwedishPersonnummer>},
    {"SI", "EMŠO", CenturyCoded, WithoutSyntheticSeries<SlovenianEmso>},
    {"TN", "CIN", AnyBirthYear, WithoutSyntheticSeries<TunisianCin>},
    {"UY", "cédula de identidad", AnyBirthYear, WithoutSyntheticSeries<UruguayanCedula>},
    {"US", "SSN", AnyBirthYear, WithoutSyntheticSeries<AmericanSsn>},
    {"ZA", "ID number", AnyBirthYear, WithoutSyntheticSeries<SouthAfricanId>},
}};

// Two capital letters as a number below 26 * 26; -1 for anything else.
constexpr int IsoIndex(std::string_view iso) {
    if (iso.size() != 2 || iso[0] < 'A' || iso[0] > 'Z' || iso[1] < 'A' || iso[1] > 'Z')
        return -1;
    return (iso[0] - 'A') * 26 + (iso[1] - 'A');
}

// Each country code's rule, found without comparing strings.
constexpr std::array<const TCountryRule*, 26 * 26> ruleByIso = [] {
    std::array<const TCountryRule*, 26 * 26> rules{};
    for (const TCountryRule& rule : countryRules)
        rules[static_cast<std::size_t>(IsoIndex(rule.iso))] = &rule;
    return rules;
}();

const TCountryRule* FindCountryRule(std::string_view iso) {
    const int index = IsoIndex(iso);
    return index < 0 ? nullptr : ruleByIso[static_cast<std::size_t>(index)];
}

} // namespace

TNationalId DrawNationalId(const TPerson& person, Random& random, bool synthetic) {
    const TCountryRule* rule = FindCountryRule(person.countryIso);
    if (!rule)
        throw std::invalid_argument("No national identity number is known for the country code \"" +
                                    std::string(person.countryIso) + "\"");
    TBirth birth{};
    person.birthDate.getDate(&birth.year, &birth.month, &birth.day);
    const TBirthYears years = rule->birthYears;
    if (birth.year < years.first || birth.year > years.last) {
        const std::string range =
            years.last == AnyBirthYear.last
                ? "from " + std::to_string(years.first) + " on"
                : std::to_string(years.first) + " to " + std::to_string(years.last);
        throw std::invalid_argument("A " + std::string(rule->kind) +
                                    " can be drawn only for birth years " + range + ", not " +
                                    std::to_string(birth.year));
    }
    return {rule->draw(person, birth, random, synthetic).Text(), rule->kind};
}

TBirthYears NationalIdBirthYears(std::string_view countryIso) {
    const TCountryRule* rule = FindCountryRule(countryIso);
    return rule ? rule->birthYears : AnyBirthYear;
}

bool HasSyntheticSeries(std::string_view countryIso) {
    return countryIso == "NO" || countryIso == "FI";
}

std::optional<int> HungarianCheckDigit(std::string_view firstTenDigits, QDate birthDate) {
    return HungarianCheck(firstTenDigits, birthDate < QDate(1997, 1, 1));
}

int UruguayanCheckDigit(std::string_view digits) {
    // Fewer than seven digits count as though zeros stood before them.
    constexpr std::array<int, 7> weights = {2, 9, 8, 7, 6, 3, 4};
    const std::size_t zeros = 7 - std::min<std::size_t>(digits.size(), 7);
    int sum = 0;
    for (std::size_t i = zeros; i < weights.size(); ++i)
        sum += Digit(digits[i - zeros]) * weights[i];
    return (10 - sum % 10) % 10;
}

bool IsAllocatedInsurancePrefix(std::string_view prefix) {
    constexpr std::string_view neverUsed = "DFIQUV";
    constexpr std::array<std::string_view, 7> withheld = {"BG", "GB", "NK", "KN", "TN", "NT", "ZZ"};
    if (prefix.size() != 2 ||
        !std::all_of(prefix.begin(), prefix.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
        return false;
    if (neverUsed.find(prefix[0]) != std::string_view::npos ||
        neverUsed.find(prefix[1]) != std::string_view::npos || prefix[1] == 'O')
        return false;
    return std::find(withheld.begin(), withheld.end(), prefix) == withheld.end();
}

} // namespace tavrinel
