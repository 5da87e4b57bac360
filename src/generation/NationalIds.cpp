#include "generation/NationalIds.h"

#include "generation/Random.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <vector>

namespace tavrinel {

namespace {

// ---- Digits and dates ------------------------------------------------------

int Digit(char c) {
    return c - '0';
}
char DigitChar(int digit) {
    return static_cast<char>('0' + digit);
}

std::string Padded(std::uint64_t value, std::size_t width) {
    std::string text = std::to_string(value);
    if (text.size() < width)
        text.insert(0, width - text.size(), '0');
    return text;
}

std::uint64_t Between(Random& random, std::uint64_t low, std::uint64_t high) {
    return low + random.Below(high - low + 1);
}

std::string RandomDigits(Random& random, int count) {
    std::uint64_t bound = 1;
    for (int i = 0; i < count; ++i)
        bound *= 10;
    return Padded(random.Below(bound), static_cast<std::size_t>(count));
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

// "123456789" with sizes {3, 3, 3} and ' ' gives "123 456 789".
std::string Grouped(std::string_view text, std::initializer_list<std::size_t> sizes,
                    char separator) {
    std::string grouped;
    std::size_t start = 0;
    for (const std::size_t size : sizes) {
        if (start > 0)
            grouped += separator;
        grouped += text.substr(start, size);
        start += size;
    }
    return grouped;
}

std::string TwoDigits(int value) {
    return Padded(static_cast<std::uint64_t>(value), 2);
}
std::string Yymmdd(QDate date) {
    return TwoDigits(date.year() % 100) + TwoDigits(date.month()) + TwoDigits(date.day());
}
std::string Ddmmyy(QDate date) {
    return TwoDigits(date.day()) + TwoDigits(date.month()) + TwoDigits(date.year() % 100);
}
bool IsMale(const TPerson& person) {
    return person.sex == TSex::Male;
}
bool BornFrom2000(const TPerson& person) {
    return person.birthDate.year() >= 2000;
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

std::string AustralianTfn(const TPerson&, Random& random) {
    for (;;) {
        const std::string base = std::to_string(Between(random, 10000000, 99999999));
        // The last weight is 10, so the check digit equals the remainder.
        const int check = WeightedSum(base, {1, 4, 3, 7, 5, 8, 6, 9}) % 11;
        if (check != 10)
            return Grouped(base + DigitChar(check), {3, 3, 3}, ' ');
    }
}

std::string CypriotTic(const TPerson&, Random& random) {
    // Individuals' codes start with 0.
    const std::string digits = "0" + RandomDigits(random, 7);
    constexpr std::array<int, 10> evenPlaceValues = {1, 0, 5, 7, 9, 13, 15, 17, 19, 21};
    int sum = 0;
    for (std::size_t i = 0; i < digits.size(); ++i)
        sum += i % 2 == 0 ? evenPlaceValues[Digit(digits[i])] : Digit(digits[i]);
    return digits + static_cast<char>('A' + sum % 26);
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

bool HasThreeInARow(const std::vector<int>& digits) {
    for (std::size_t i = 2; i < digits.size(); ++i)
        if (digits[i] == digits[i - 1] && digits[i] == digits[i - 2])
            return true;
    return false;
}

template <typename T> void Shuffle(std::vector<T>& items, Random& random) {
    for (std::size_t i = items.size(); i > 1; --i)
        std::swap(items[i - 1], items[random.Below(i)]);
}

std::string GermanIdNr(const TPerson&, Random& random) {
    // Of the first ten digits exactly one appears twice or three times (never
    // three in a row), every other at most once, and the first is not 0.
    for (;;) {
        std::vector<int> pool = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        Shuffle(pool, random);
        const std::size_t repeats = 2 + random.Below(2);
        std::vector<int> digits(repeats, pool[0]);
        digits.insert(digits.end(), pool.begin() + 1, pool.begin() + 1 + (10 - repeats));
        Shuffle(digits, random);
        if (digits[0] == 0 || HasThreeInARow(digits))
            continue;
        std::string text;
        for (const int digit : digits)
            text += DigitChar(digit);
        return Grouped(text + DigitChar(Iso7064Mod11_10(text)), {2, 3, 3, 3}, ' ');
    }
}

std::string DutchBsn(const TPerson&, Random& random) {
    for (;;) {
        const std::string base = std::to_string(Between(random, 10000000, 69999999));
        const int check = WeightedSum(base, {9, 8, 7, 6, 5, 4, 3, 2}) % 11;
        if (check != 10)
            return Grouped(base + DigitChar(check), {4, 2, 3}, '.');
    }
}

std::string NewZealandIrd(const TPerson&, Random& random) {
    for (;;) {
        const std::string base = std::to_string(Between(random, 10000000, 14999999));
        int check = (11 - WeightedSum(base, {3, 2, 7, 6, 5, 4, 3, 2}) % 11) % 11;
        if (check == 10)
            check = (11 - WeightedSum(base, {7, 4, 3, 2, 5, 2, 7, 6}) % 11) % 11;
        if (check != 10)
            return Grouped(base + DigitChar(check), {3, 3, 3}, '-');
    }
}

std::string PortugueseNif(const TPerson&, Random& random) {
    // Individuals' numbers start with 1 or 2.
    const std::string base =
        DigitChar(static_cast<int>(Between(random, 1, 2))) + RandomDigits(random, 7);
    const int check = 11 - WeightedSum(base, {9, 8, 7, 6, 5, 4, 3, 2}) % 11;
    return base + DigitChar(check >= 10 ? 0 : check);
}

std::string SpanishDni(const TPerson&, Random& random) {
    const std::uint64_t number = Between(random, 1000000, 79999999);
    return Padded(number, 8) + "TRWAGMYFPDXBNJZSQVHLCKE"[number % 23];
}

std::string SwissAhv(const TPerson&, Random& random) {
    const std::string payload = "756" + RandomDigits(random, 9);
    int sum = 0;
    for (std::size_t i = 0; i < payload.size(); ++i)
        sum += Digit(payload[i]) * (i % 2 == 0 ? 1 : 3);
    return Grouped(payload + DigitChar((10 - sum % 10) % 10), {3, 4, 4, 2}, '.');
}

std::string TunisianCin(const TPerson&, Random& random) {
    return Padded(Between(random, 1, 14999999), 8);
}

std::string BritishNino(const TPerson&, Random& random) {
    for (;;) {
        const std::string prefix = {static_cast<char>('A' + random.Below(26)),
                                    static_cast<char>('A' + random.Below(26))};
        if (!IsAllocatedInsurancePrefix(prefix))
            continue;
        const std::string digits = RandomDigits(random, 6);
        return prefix + ' ' + Grouped(digits, {2, 2, 2}, ' ') + ' ' + "ABCD"[random.Below(4)];
    }
}

std::string AmericanSsn(const TPerson&, Random& random) {
    // Numbers once printed in advertising or wallets, never valid for a person.
    constexpr std::array<std::string_view, 3> voided = {"078-05-1120", "457-55-5462",
                                                        "219-09-9999"};
    for (;;) {
        const std::uint64_t area = Between(random, 1, 899);
        if (area == 666)
            continue;
        const std::string number = Padded(area, 3) + '-' + Padded(Between(random, 1, 99), 2) + '-' +
                                   Padded(Between(random, 1, 9999), 4);
        if (std::find(voided.begin(), voided.end(), number) == voided.end())
            return number;
    }
}

std::string UruguayanCedula(const TPerson&, Random& random) {
    const std::string digits = std::to_string(Between(random, 1000000, 6999999));
    return Grouped(digits, {1, 3, 3}, '.') + '-' + DigitChar(UruguayanCheckDigit(digits));
}

// ---- Countries whose number carries the place of registration ---------------

std::string BrazilianCpf(const TPerson& person, Random& random) {
    const int region = RequireDigitCode(person, "A Brazilian CPF");
    for (;;) {
        const std::string base = RandomDigits(random, 8) + DigitChar(region);
        if (std::all_of(base.begin(), base.end(), [&](char c) { return c == base[0]; }))
            continue;
        const int first = (11 - WeightedSum(base, {10, 9, 8, 7, 6, 5, 4, 3, 2}) % 11) % 11 % 10;
        const int second =
            (11 - (WeightedSum(base, {11, 10, 9, 8, 7, 6, 5, 4, 3}) + 2 * first) % 11) % 11 % 10;
        return Grouped(base, {3, 3, 3}, '.') + '-' + DigitChar(first) + DigitChar(second);
    }
}

std::string CanadianSin(const TPerson& person, Random& random) {
    const std::string payload =
        DigitChar(RequireDigitCode(person, "A Canadian SIN")) + RandomDigits(random, 7);
    return Grouped(payload + DigitChar(LuhnCheckDigit(payload)), {3, 3, 3}, ' ');
}

// ---- Countries whose number carries the birth date and sex ------------------

std::string AustrianVnr(const TPerson& person, Random& random) {
    // The century is not recorded: the date is DDMMYY.
    const std::string birth = Ddmmyy(person.birthDate);
    for (;;) {
        const std::string serial = std::to_string(Between(random, 100, 999));
        const int check =
            (WeightedSum(serial, {3, 7, 9}) + WeightedSum(birth, {5, 8, 4, 2, 1, 6})) % 11;
        if (check != 10)
            return serial + DigitChar(check) + ' ' + birth;
    }
}

std::string BelgianNn(const TPerson& person, Random& random) {
    const std::string base =
        Yymmdd(person.birthDate) + Padded(SerialForSex(random, 1, 997, person.sex), 3);
    // From 2000 on the check is taken as though a 2 stood before the date.
    const std::uint64_t checked = std::stoull(base) + (BornFrom2000(person) ? 2000000000ULL : 0);
    const std::string number = base + TwoDigits(static_cast<int>(97 - checked % 97));
    return Grouped(number, {2, 2, 2}, '.') + '-' + Grouped(number.substr(6), {3, 2}, '.');
}

std::string CzechRodneCislo(const TPerson& person, Random& random) {
    const QDate birth = person.birthDate;
    const std::string date = TwoDigits(birth.year() % 100) +
                             TwoDigits(birth.month() + (IsMale(person) ? 0 : 50)) +
                             TwoDigits(birth.day());
    // Numbers given before 1954 have three digits after the slash and no check.
    if (birth.year() < 1954)
        return date + '/' + Padded(Between(random, 1, 999), 3);
    for (;;) {
        const std::string serial = RandomDigits(random, 3);
        int check = static_cast<int>(std::stoull(date + serial) % 11);
        if (check == 10) {
            // Before 1985 a remainder of ten was written as 0; since then such
            // serials are skipped.
            if (birth.year() >= 1985)
                continue;
            check = 0;
        }
        return date + '/' + serial + DigitChar(check);
    }
}

std::string DanishCpr(const TPerson& person, Random& random) {
    // The seventh digit together with the year gives the century.
    const int year = person.birthDate.year();
    const std::string_view centuryDigits = year < 1937   ? "0123"
                                           : year < 2000 ? "012349"
                                           : year < 2037 ? "456789"
                                                         : "5678";
    for (;;) {
        const std::string digits = Ddmmyy(person.birthDate) +
                                   centuryDigits[random.Below(centuryDigits.size())] +
                                   RandomDigits(random, 2);
        // Every number issued before 2007 also passes the old modulus 11 test,
        // which some systems still apply.
        const int last = (11 - WeightedSum(digits, {4, 3, 2, 7, 6, 5, 4, 3, 2}) % 11) % 11;
        if (last == 10 || (last % 2 == 1) != IsMale(person))
            continue;
        return digits.substr(0, 6) + '-' + digits.substr(6) + DigitChar(last);
    }
}

std::string EstonianIsikukood(const TPerson& person, Random& random) {
    // 3 and 4 for men and women born in the 1900s, 5 and 6 from 2000.
    const int first = (BornFrom2000(person) ? 5 : 3) + (IsMale(person) ? 0 : 1);
    const std::string digits =
        DigitChar(first) + Yymmdd(person.birthDate) + RandomDigits(random, 3);
    int check = WeightedSum(digits, {1, 2, 3, 4, 5, 6, 7, 8, 9, 1}) % 11;
    if (check == 10)
        check = WeightedSum(digits, {3, 4, 5, 6, 7, 8, 9, 1, 2, 3}) % 11 % 10;
    return digits + DigitChar(check);
}

std::string FinnishHetu(const TPerson& person, Random& random, bool synthetic) {
    // 900-999 is kept for test persons; real ones start at 002.
    const std::string individual = Padded(synthetic ? SerialForSex(random, 900, 999, person.sex)
                                                    : SerialForSex(random, 2, 899, person.sex),
                                          3);
    const std::string date = Ddmmyy(person.birthDate);
    constexpr std::string_view checkCharacters = "0123456789ABCDEFHJKLMNPRSTUVWXY";
    return date + (BornFrom2000(person) ? 'A' : '-') + individual +
           checkCharacters[std::stoull(date + individual) % 31];
}

std::string FrenchNir(const TPerson& person, Random& random) {
    const std::string_view place = person.placeCode;
    const bool corsican =
        place.size() == 5 && place[0] == '2' && (place[1] == 'A' || place[1] == 'B');
    if (place.size() != 5 || !AllDigits(place.substr(corsican ? 2 : 0)))
        throw std::invalid_argument(
            "A French NIR needs the INSEE code of the birth commune, not \"" + std::string(place) +
            "\"");
    const std::string number = std::string(IsMale(person) ? "1" : "2") +
                               TwoDigits(person.birthDate.year() % 100) +
                               TwoDigits(person.birthDate.month()) + std::string(place) +
                               Padded(Between(random, 1, 999), 3);
    // Corsica's 2A and 2B count as 19 and 18 in the key.
    std::string numeric = number;
    if (corsican)
        numeric.replace(5, 2, place[1] == 'A' ? "19" : "18");
    const std::string key = TwoDigits(static_cast<int>(97 - std::stoull(numeric) % 97));
    return Grouped(number + key, {1, 2, 2, 2, 3, 3, 2}, ' ');
}

std::string HungarianSzemelyiSzam(const TPerson& person, Random& random) {
    // 1 and 2 for men and women born in the 1900s, 3 and 4 from 2000.
    const int first = (BornFrom2000(person) ? 3 : 1) + (IsMale(person) ? 0 : 1);
    for (;;) {
        const std::string digits =
            DigitChar(first) + Yymmdd(person.birthDate) + RandomDigits(random, 3);
        if (const std::optional<int> check = HungarianCheckDigit(digits, person.birthDate))
            return digits.substr(0, 1) + '-' + digits.substr(1, 6) + '-' + digits.substr(7) +
                   DigitChar(*check);
    }
}

std::string IcelandicKennitala(const TPerson& person, Random& random) {
    for (;;) {
        const std::string digits = Ddmmyy(person.birthDate) + Padded(Between(random, 20, 99), 2);
        const int check = (11 - WeightedSum(digits, {3, 2, 7, 6, 5, 4, 3, 2}) % 11) % 11;
        if (check == 10)
            continue;
        // The last digit is the century: 9 for the 1900s, 0 for the 2000s.
        return digits.substr(0, 6) + '-' + digits.substr(6) + DigitChar(check) +
               (BornFrom2000(person) ? '0' : '9');
    }
}

bool IsVowel(char c) {
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u';
}

std::string ItalianNameLetters(std::string_view name, bool vowels) {
    std::string letters;
    for (const char c : name)
        if (c >= 'a' && c <= 'z' && IsVowel(c) == vowels)
            letters += static_cast<char>(c - 'a' + 'A');
    return letters;
}

std::string ItalianSurnameCode(std::string_view surname) {
    return (ItalianNameLetters(surname, false) + ItalianNameLetters(surname, true) + "XXX")
        .substr(0, 3);
}

std::string ItalianGivenNameCode(std::string_view given) {
    // With four or more consonants the second is skipped.
    const std::string consonants = ItalianNameLetters(given, false);
    if (consonants.size() >= 4)
        return {consonants[0], consonants[2], consonants[3]};
    return (consonants + ItalianNameLetters(given, true) + "XXX").substr(0, 3);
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

std::string ItalianCodiceFiscale(const TPerson& person, Random&) {
    std::string place(person.placeCode);
    std::transform(place.begin(), place.end(), place.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    if (place.size() != 4 || place[0] < 'A' || place[0] > 'Z' || !AllDigits(place.substr(1)))
        throw std::invalid_argument(
            "An Italian codice fiscale needs the Belfiore code of the birth comune, not \"" +
            std::string(person.placeCode) + "\"");
    const QDate birth = person.birthDate;
    const std::string code = ItalianSurnameCode(person.surnameAscii) +
                             ItalianGivenNameCode(person.givenAscii) +
                             TwoDigits(birth.year() % 100) + "ABCDEHLMPRST"[birth.month() - 1] +
                             TwoDigits(birth.day() + (IsMale(person) ? 0 : 40)) + place;
    return code + ItalianCheckCharacter(code);
}

std::string NorwegianFodselsnummer(const TPerson& person, Random& random, bool synthetic) {
    // Individual numbers 000-499 belong to the 1900s, 500-999 to 2000-2039;
    // test persons have 80 added to the month.
    const int month = person.birthDate.month() + (synthetic ? 80 : 0);
    const std::string date = TwoDigits(person.birthDate.day()) + TwoDigits(month) +
                             TwoDigits(person.birthDate.year() % 100);
    for (;;) {
        const std::uint64_t individual = BornFrom2000(person)
                                             ? SerialForSex(random, 500, 999, person.sex)
                                             : SerialForSex(random, 0, 499, person.sex);
        std::string digits = date + Padded(individual, 3);
        const int first = (11 - WeightedSum(digits, {3, 7, 6, 1, 8, 9, 4, 5, 2}) % 11) % 11;
        if (first == 10)
            continue;
        digits += DigitChar(first);
        const int second = (11 - WeightedSum(digits, {5, 4, 3, 2, 7, 6, 5, 4, 3, 2}) % 11) % 11;
        if (second != 10)
            return digits + DigitChar(second);
    }
}

std::string PolishPesel(const TPerson& person, Random& random) {
    // The century is in the month: plus 20 from 2000.
    const QDate birth = person.birthDate;
    const std::string digits =
        TwoDigits(birth.year() % 100) + TwoDigits(birth.month() + (BornFrom2000(person) ? 20 : 0)) +
        TwoDigits(birth.day()) + Padded(SerialForSex(random, 0, 9999, person.sex), 4);
    const int check = (10 - WeightedSum(digits, {1, 3, 7, 9, 1, 3, 7, 9, 1, 3}) % 10) % 10;
    return digits + DigitChar(check);
}

std::string SlovenianEmso(const TPerson& person, Random& random) {
    const QDate birth = person.birthDate;
    // 50 is the register of Slovenia; 000-499 for men, 500-999 for women.
    const std::string prefix = TwoDigits(birth.day()) + TwoDigits(birth.month()) +
                               Padded(static_cast<std::uint64_t>(birth.year() % 1000), 3) + "50";
    for (;;) {
        const std::string digits =
            prefix +
            Padded(IsMale(person) ? Between(random, 0, 499) : Between(random, 500, 999), 3);
        const int remainder = WeightedSum(digits, {7, 6, 5, 4, 3, 2, 7, 6, 5, 4, 3, 2}) % 11;
        if (remainder != 1)
            return digits + DigitChar(remainder == 0 ? 0 : 11 - remainder);
    }
}

std::string SouthAfricanId(const TPerson& person, Random& random) {
    // Women 0000-4999, men 5000-9999; then 0 for a citizen and the former race digit, now 8.
    const std::string payload =
        Yymmdd(person.birthDate) +
        Padded(IsMale(person) ? Between(random, 5000, 9999) : Between(random, 0, 4999), 4) + "08";
    return payload + DigitChar(LuhnCheckDigit(payload));
}

std::string SwedishPersonnummer(const TPerson& person, Random& random) {
    const std::string serial = RandomDigits(random, 2) +
                               DigitChar(static_cast<int>(SerialForSex(random, 0, 9, person.sex)));
    const std::string checked = Yymmdd(person.birthDate) + serial;
    // The twelve-digit form names the century outright: the ten-digit one
    // depends on the day it is read.
    return std::to_string(person.birthDate.year()) + checked.substr(2, 4) + '-' + serial +
           DigitChar(LuhnCheckDigit(checked));
}

// ---- The table --------------------------------------------------------------

using TDraw = std::string (*)(const TPerson&, Random&, bool synthetic);

template <std::string (*Draw)(const TPerson&, Random&)>
std::string WithoutSyntheticSeries(const TPerson& person, Random& random, bool) {
    return Draw(person, random);
}

struct TCountryRule {
    std::string_view iso;
    std::string_view kind;
    bool encodesBirthYear;
    TDraw draw;
};

constexpr std::array<TCountryRule, 30> countryRules = {{
    {"AT", "Sozialversicherungsnummer", false, WithoutSyntheticSeries<AustrianVnr>},
    {"AU", "TFN", false, WithoutSyntheticSeries<AustralianTfn>},
    {"BE", "Rijksregisternummer", true, WithoutSyntheticSeries<BelgianNn>},
    {"BR", "CPF", false, WithoutSyntheticSeries<BrazilianCpf>},
    {"CA", "SIN", false, WithoutSyntheticSeries<CanadianSin>},
    {"CH", "AHV-Nummer", false, WithoutSyntheticSeries<SwissAhv>},
    {"CY", "TIC", false, WithoutSyntheticSeries<CypriotTic>},
    {"CZ", "rodné číslo", true, WithoutSyntheticSeries<CzechRodneCislo>},
    {"DE", "IdNr", false, WithoutSyntheticSeries<GermanIdNr>},
    {"DK", "CPR-nummer", true, WithoutSyntheticSeries<DanishCpr>},
    {"EE", "isikukood", true, WithoutSyntheticSeries<EstonianIsikukood>},
    {"ES", "DNI", false, WithoutSyntheticSeries<SpanishDni>},
    {"FI", "henkilötunnus", true, FinnishHetu},
    {"FR", "NIR", false, WithoutSyntheticSeries<FrenchNir>},
    {"GB", "National Insurance number", false, WithoutSyntheticSeries<BritishNino>},
    {"GL", "CPR-nummer", true, WithoutSyntheticSeries<DanishCpr>},
    {"HU", "személyi szám", true, WithoutSyntheticSeries<HungarianSzemelyiSzam>},
    {"IS", "kennitala", true, WithoutSyntheticSeries<IcelandicKennitala>},
    {"IT", "codice fiscale", false, WithoutSyntheticSeries<ItalianCodiceFiscale>},
    {"NL", "BSN", false, WithoutSyntheticSeries<DutchBsn>},
    {"NO", "fødselsnummer", true, NorwegianFodselsnummer},
    {"NZ", "IRD number", false, WithoutSyntheticSeries<NewZealandIrd>},
    {"PL", "PESEL", true, WithoutSyntheticSeries<PolishPesel>},
    {"PT", "NIF", false, WithoutSyntheticSeries<PortugueseNif>},
    {"SE", "personnummer", true, WithoutSyntheticSeries<SwedishPersonnummer>},
    {"SI", "EMŠO", true, WithoutSyntheticSeries<SlovenianEmso>},
    {"TN", "CIN", false, WithoutSyntheticSeries<TunisianCin>},
    {"UY", "cédula de identidad", false, WithoutSyntheticSeries<UruguayanCedula>},
    {"US", "SSN", false, WithoutSyntheticSeries<AmericanSsn>},
    {"ZA", "ID number", false, WithoutSyntheticSeries<SouthAfricanId>},
}};

} // namespace

TNationalId DrawNationalId(const TPerson& person, Random& random, bool synthetic) {
    const auto rule =
        std::find_if(countryRules.begin(), countryRules.end(),
                     [&](const TCountryRule& r) { return r.iso == person.countryIso; });
    if (rule == countryRules.end())
        throw std::invalid_argument("No national identity number is known for the country code \"" +
                                    std::string(person.countryIso) + "\"");
    const int year = person.birthDate.year();
    if (rule->encodesBirthYear && (year < 1900 || year > 2039))
        throw std::invalid_argument("A " + std::string(rule->kind) +
                                    " can be drawn only for birth years 1900 to 2039, not " +
                                    std::to_string(year));
    return {rule->draw(person, random, synthetic), rule->kind};
}

bool HasSyntheticSeries(std::string_view countryIso) {
    return countryIso == "NO" || countryIso == "FI";
}

std::optional<int> HungarianCheckDigit(std::string_view firstTenDigits, QDate birthDate) {
    // Weights 1..10 for those born before 1997, 10..1 after.
    const bool before1997 = birthDate < QDate(1997, 1, 1);
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += Digit(firstTenDigits[static_cast<std::size_t>(i)]) * (before1997 ? i + 1 : 10 - i);
    if (sum % 11 == 10)
        return std::nullopt;
    return sum % 11;
}

int UruguayanCheckDigit(std::string_view digits) {
    const std::string seven =
        std::string(7 - std::min<std::size_t>(digits.size(), 7), '0') + std::string(digits);
    return (10 - WeightedSum(seven, {2, 9, 8, 7, 6, 3, 4}) % 10) % 10;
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
