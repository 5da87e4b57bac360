#include "NationalIds.h"

#include "generation/Random.h"
#include "identity/FixedText.h"
#include "store/Errors.h"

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

// The `serial`-th number, from 0, whose last digit is odd for men and even for
// women, counting from `low`.
std::uint64_t NthForSex(std::uint64_t low, TSex sex, std::uint64_t serial) {
    const std::uint64_t parity = sex == TSex::Male ? 1 : 0;
    return (low % 2 == parity ? low : low + 1) + 2 * serial;
}

// The `k`-th digit, from 0, that `allowed` accepts. A serial picks its last
// digits this way where a check digit does not exist for every number: the
// serial space counts only as many digits as are always accepted.
template <typename Allowed> int NthAllowedDigit(std::uint64_t k, Allowed allowed) {
    for (int digit = 0; digit < 10; ++digit)
        if (allowed(digit) && k-- == 0)
            return digit;
    throw std::logic_error("a serial beyond the digits its number allows");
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
        throw TavrinelError(std::string(what) + " needs a single digit for the place, not \"" +
                            std::string(person.placeCode) + "\"");
    return Digit(person.placeCode[0]);
}

// `digits` followed by the `k`-th last digit, from 0, under which `allowed`
// accepts the whole.
template <typename Allowed>
TNumberText WithNthAllowedDigit(const TNumberText& digits, std::uint64_t k, Allowed allowed) {
    const auto with = [&](int digit) {
        TNumberText longer = digits;
        longer.Put(DigitChar(digit));
        return longer;
    };
    return with(NthAllowedDigit(k, [&](int digit) { return allowed(with(digit).View()); }));
}

// ---- Countries without anything personal in the number ----------------------

// The last weight is 10, so the check digit equals the remainder; a remainder
// of 10 is never issued.
int AustralianRemainder(std::string_view firstEight) {
    return WeightedSum(firstEight, {1, 4, 3, 7, 5, 8, 6, 9}) % 11;
}

TNumberText AustralianTfnOf(TNumberText digits) {
    digits.Put(DigitChar(AustralianRemainder(digits.View())));
    return TNumberText().Grouped(digits.View(), {3, 3, 3}, ' ');
}

TNumberText AustralianTfn(const TPerson&, const TBirth&, Random& random) {
    for (;;) {
        TNumberText digits;
        digits.Padded(Between(random, 10000000, 99999999), 8);
        if (AustralianRemainder(digits.View()) != 10)
            return AustralianTfnOf(digits);
    }
}

// Seven leading digits from 1000000, then nine of the ten last ones: the
// eighth digit weighs 9, prime to 11, so at most one of ten leaves 10.
constexpr std::uint64_t australianSerials = 9000000 * 9;

TNumberText AustralianTfnOfSerial(const TPerson&, const TBirth&, std::uint64_t serial) {
    TNumberText digits;
    digits.Padded(1000000 + serial / 9, 7);
    return AustralianTfnOf(WithNthAllowedDigit(
        digits, serial % 9, [](std::string_view all) { return AustralianRemainder(all) != 10; }));
}

TNumberText CypriotTicOf(TNumberText number) {
    constexpr std::array<int, 10> evenPlaceValues = {1, 0, 5, 7, 9, 13, 15, 17, 19, 21};
    const std::string_view digits = number.View();
    int sum = 0;
    for (std::size_t i = 0; i < digits.size(); ++i)
        sum += i % 2 == 0 ? evenPlaceValues[static_cast<std::size_t>(Digit(digits[i]))]
                          : Digit(digits[i]);
    return number.Put(static_cast<char>('A' + sum % 26));
}

TNumberText CypriotTic(const TPerson&, const TBirth&, Random& random) {
    // Individuals' codes start with 0.
    TNumberText number;
    RandomDigits(number.Put('0'), random, 7);
    return CypriotTicOf(number);
}

constexpr std::uint64_t cypriotSerials = 10000000;

TNumberText CypriotTicOfSerial(const TPerson&, const TBirth&, std::uint64_t serial) {
    TNumberText number;
    number.Put('0').Padded(serial, 7);
    return CypriotTicOf(number);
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

TNumberText GermanIdNrOf(const std::array<int, 10>& digits) {
    TNumberText text;
    for (const int digit : digits)
        text.Put(DigitChar(digit));
    text.Put(DigitChar(Iso7064Mod11_10(text.View())));
    return TNumberText().Grouped(text.View(), {2, 3, 3, 3}, ' ');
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
        return GermanIdNrOf(digits);
    }
}

// Serials cover the numbers with one digit exactly twice. Adding the same
// amount to every digit keeps that shape, so each such number is one whose
// twice-written digit is 0 (two of ten places, one of 1-9 left out, the other
// eight in some order) shifted to start with 1 to 9.
constexpr std::uint64_t germanPatterns = 45 * 9 * 40320;
constexpr std::uint64_t germanSerials = germanPatterns * 9;

TNumberText GermanIdNrOfSerial(const TPerson&, const TBirth&, std::uint64_t serial) {
    const int start = 1 + static_cast<int>(serial % 9);
    std::uint64_t pattern = serial / 9;
    std::uint64_t order = pattern % 40320;
    pattern /= 40320;
    const int leftOut = 1 + static_cast<int>(pattern % 9);
    std::uint64_t pair = pattern / 9;
    std::size_t first = 0;
    while (pair >= 9 - first)
        pair -= 9 - first++;
    const std::size_t second = first + 1 + pair;

    std::array<int, 8> others{};
    for (int digit = 1, i = 0; digit <= 9; ++digit)
        if (digit != leftOut)
            others[static_cast<std::size_t>(i++)] = digit;
    std::array<int, 10> digits{};
    std::size_t remaining = others.size();
    for (std::size_t place = 0; place < digits.size(); ++place) {
        if (place == first || place == second)
            continue;
        // The order is read as a number in the factorial base.
        std::uint64_t below = 1;
        for (std::size_t i = 2; i < remaining; ++i)
            below *= i;
        const auto pick = static_cast<std::size_t>(order / below);
        order %= below;
        digits[place] = others[pick];
        std::copy(others.begin() + static_cast<std::ptrdiff_t>(pick) + 1,
                  others.begin() + static_cast<std::ptrdiff_t>(remaining),
                  others.begin() + static_cast<std::ptrdiff_t>(pick));
        --remaining;
    }
    const int shift = (start - digits[0] + 10) % 10;
    for (int& digit : digits)
        digit = (digit + shift) % 10;
    return GermanIdNrOf(digits);
}

// The BSN's eleven test: the check digit equals the remainder, which is never
// 10.
int DutchRemainder(std::string_view firstEight) {
    return WeightedSum(firstEight, {9, 8, 7, 6, 5, 4, 3, 2}) % 11;
}

TNumberText DutchBsnOf(TNumberText digits) {
    digits.Put(DigitChar(DutchRemainder(digits.View())));
    return TNumberText().Grouped(digits.View(), {4, 2, 3}, '.');
}

TNumberText DutchBsn(const TPerson&, const TBirth&, Random& random) {
    for (;;) {
        TNumberText digits;
        digits.Padded(Between(random, 10000000, 69999999), 8);
        if (DutchRemainder(digits.View()) != 10)
            return DutchBsnOf(digits);
    }
}

// Seven leading digits 1000000-6999999, then nine of the ten last ones.
constexpr std::uint64_t dutchSerials = 6000000 * 9;

TNumberText DutchBsnOfSerial(const TPerson&, const TBirth&, std::uint64_t serial) {
    TNumberText digits;
    digits.Padded(1000000 + serial / 9, 7);
    return DutchBsnOf(WithNthAllowedDigit(
        digits, serial % 9, [](std::string_view all) { return DutchRemainder(all) != 10; }));
}

// The check digit by the primary weights, else by the secondary ones; 10
// where neither gives one.
int NewZealandCheck(std::string_view firstEight) {
    const int check = (11 - WeightedSum(firstEight, {3, 2, 7, 6, 5, 4, 3, 2}) % 11) % 11;
    return check != 10 ? check : (11 - WeightedSum(firstEight, {7, 4, 3, 2, 5, 2, 7, 6}) % 11) % 11;
}

TNumberText NewZealandIrdOf(TNumberText digits) {
    digits.Put(DigitChar(NewZealandCheck(digits.View())));
    return TNumberText().Grouped(digits.View(), {3, 3, 3}, '-');
}

TNumberText NewZealandIrd(const TPerson&, const TBirth&, Random& random) {
    for (;;) {
        TNumberText digits;
        digits.Padded(Between(random, 10000000, 14999999), 8);
        if (NewZealandCheck(digits.View()) != 10)
            return NewZealandIrdOf(digits);
    }
}

// Seven leading digits 1000000-1499999, then nine of the ten last ones: only
// the one last digit whose primary check digit would be 10 can fail.
constexpr std::uint64_t newZealandSerials = 500000 * 9;

TNumberText NewZealandIrdOfSerial(const TPerson&, const TBirth&, std::uint64_t serial) {
    TNumberText digits;
    digits.Padded(1000000 + serial / 9, 7);
    return NewZealandIrdOf(WithNthAllowedDigit(
        digits, serial % 9, [](std::string_view all) { return NewZealandCheck(all) != 10; }));
}

TNumberText PortugueseNifOf(int first, std::uint64_t rest) {
    TNumberText number;
    number.Put(DigitChar(first)).Padded(rest, 7);
    const int check = 11 - WeightedSum(number.View(), {9, 8, 7, 6, 5, 4, 3, 2}) % 11;
    return number.Put(DigitChar(check >= 10 ? 0 : check));
}

TNumberText PortugueseNif(const TPerson&, const TBirth&, Random& random) {
    // Individuals' numbers start with 1 or 2. The seven digits after it are
    // drawn first.
    const std::uint64_t rest = random.Below(PowerOfTen(7));
    return PortugueseNifOf(static_cast<int>(Between(random, 1, 2)), rest);
}

constexpr std::uint64_t portugueseSerials = 2 * 10000000;

TNumberText PortugueseNifOfSerial(const TPerson&, const TBirth&, std::uint64_t serial) {
    return PortugueseNifOf(1 + static_cast<int>(serial / 10000000), serial % 10000000);
}

TNumberText SpanishDniOf(std::uint64_t number) {
    return TNumberText().Padded(number, 8).Put("TRWAGMYFPDXBNJZSQVHLCKE"[number % 23]);
}

TNumberText SpanishDni(const TPerson&, const TBirth&, Random& random) {
    return SpanishDniOf(Between(random, 1000000, 79999999));
}

constexpr std::uint64_t spanishSerials = 79000000;

TNumberText SpanishDniOfSerial(const TPerson&, const TBirth&, std::uint64_t serial) {
    return SpanishDniOf(1000000 + serial);
}

TNumberText SwissAhvOf(TNumberText payload) {
    const std::string_view digits = payload.View();
    int sum = 0;
    for (std::size_t i = 0; i < digits.size(); ++i)
        sum += Digit(digits[i]) * (i % 2 == 0 ? 1 : 3);
    payload.Put(DigitChar((10 - sum % 10) % 10));
    return TNumberText().Grouped(payload.View(), {3, 4, 4, 2}, '.');
}

TNumberText SwissAhv(const TPerson&, const TBirth&, Random& random) {
    TNumberText payload;
    RandomDigits(payload.Put("756"), random, 9);
    return SwissAhvOf(payload);
}

constexpr std::uint64_t swissSerials = 1000000000;

TNumberText SwissAhvOfSerial(const TPerson&, const TBirth&, std::uint64_t serial) {
    TNumberText payload;
    payload.Put("756").Padded(serial, 9);
    return SwissAhvOf(payload);
}

TNumberText TunisianCin(const TPerson&, const TBirth&, Random& random) {
    return TNumberText().Padded(Between(random, 1, 14999999), 8);
}

constexpr std::uint64_t tunisianSerials = 14999999;

TNumberText TunisianCinOfSerial(const TPerson&, const TBirth&, std::uint64_t serial) {
    return TNumberText().Padded(1 + serial, 8);
}

// HMRC never uses D F I Q U V in a prefix nor O second, and withholds a few
// more.
constexpr bool IsAllocatedPrefix(std::string_view prefix) {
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

using TPrefix = std::array<char, 2>;

constexpr std::size_t CountAllocatedPrefixes() {
    std::size_t count = 0;
    for (char first = 'A'; first <= 'Z'; ++first)
        for (char second = 'A'; second <= 'Z'; ++second)
            count += IsAllocatedPrefix(std::string_view(TPrefix{first, second}.data(), 2)) ? 1 : 0;
    return count;
}

constexpr auto allocatedPrefixes = [] {
    std::array<TPrefix, CountAllocatedPrefixes()> prefixes{};
    std::size_t count = 0;
    for (char first = 'A'; first <= 'Z'; ++first)
        for (char second = 'A'; second <= 'Z'; ++second)
            if (IsAllocatedPrefix(std::string_view(TPrefix{first, second}.data(), 2)))
                prefixes[count++] = {first, second};
    return prefixes;
}();

TNumberText BritishNinoOf(std::string_view prefix, std::uint64_t digits, char suffix) {
    TNumberText digitText;
    digitText.Padded(digits, 6);
    TNumberText number;
    number.Put(prefix).Put(' ').Grouped(digitText.View(), {2, 2, 2}, ' ').Put(' ');
    return number.Put(suffix);
}

TNumberText BritishNino(const TPerson&, const TBirth&, Random& random) {
    for (;;) {
        const std::array<char, 2> prefix = {static_cast<char>('A' + random.Below(26)),
                                            static_cast<char>('A' + random.Below(26))};
        const std::string_view prefixText(prefix.data(), prefix.size());
        if (!IsAllocatedInsurancePrefix(prefixText))
            continue;
        const std::uint64_t digits = random.Below(PowerOfTen(6));
        return BritishNinoOf(prefixText, digits, "ABCD"[random.Below(4)]);
    }
}

// The suffix letter does not tell people apart, so it is drawn.
constexpr std::uint64_t britishSerials = allocatedPrefixes.size() * 1000000;

TNumberText BritishNinoOfSerial(const TPerson&, const TBirth&, std::uint64_t serial, Random& random,
                                bool) {
    const TPrefix& prefix = allocatedPrefixes[serial / 1000000];
    return BritishNinoOf(std::string_view(prefix.data(), prefix.size()), serial % 1000000,
                         "ABCD"[random.Below(4)]);
}

// Numbers once printed in advertising or wallets, never valid for a person.
constexpr std::array<std::string_view, 3> voidedSsns = {"078-05-1120", "457-55-5462",
                                                        "219-09-9999"};

TNumberText AmericanSsnOf(std::uint64_t area, std::uint64_t group, std::uint64_t serial) {
    TNumberText number;
    return number.Padded(area, 3).Put('-').Padded(group, 2).Put('-').Padded(serial, 4);
}

TNumberText AmericanSsn(const TPerson&, const TBirth&, Random& random) {
    for (;;) {
        const std::uint64_t area = Between(random, 1, 899);
        if (area == 666)
            continue;
        // The serial is drawn before the group.
        const std::uint64_t serial = Between(random, 1, 9999);
        const std::uint64_t group = Between(random, 1, 99);
        const TNumberText number = AmericanSsnOf(area, group, serial);
        if (std::find(voidedSsns.begin(), voidedSsns.end(), number.View()) == voidedSsns.end())
            return number;
    }
}

// Areas 1-899 but 666, groups 1-99 and serials 1-9999, in that order of
// significance, bar the voided numbers.
constexpr std::uint64_t ssnAreas = 898;
constexpr std::uint64_t ssnGroups = 99;
constexpr std::uint64_t ssnSerials = 9999;

constexpr std::uint64_t SsnIndex(std::uint64_t area, std::uint64_t group, std::uint64_t serial) {
    return ((area < 666 ? area - 1 : area - 2) * ssnGroups + group - 1) * ssnSerials + serial - 1;
}

// The voided numbers' places in that order, ascending.
constexpr std::array<std::uint64_t, 3> voidedSsnIndices = {
    SsnIndex(78, 5, 1120), SsnIndex(219, 9, 9999), SsnIndex(457, 55, 5462)};

constexpr std::uint64_t americanSerials = ssnAreas * ssnGroups * ssnSerials - voidedSsns.size();

TNumberText AmericanSsnOfSerial(const TPerson&, const TBirth&, std::uint64_t serial) {
    std::uint64_t index = serial;
    for (const std::uint64_t voided : voidedSsnIndices)
        if (index >= voided)
            ++index;
    const std::uint64_t areaIndex = index / (ssnGroups * ssnSerials);
    return AmericanSsnOf(areaIndex < 665 ? areaIndex + 1 : areaIndex + 2,
                         index / ssnSerials % ssnGroups + 1, index % ssnSerials + 1);
}

TNumberText UruguayanCedulaOf(std::uint64_t value) {
    TNumberText digits;
    digits.Padded(value, 7);
    TNumberText number;
    number.Grouped(digits.View(), {1, 3, 3}, '.').Put('-');
    return number.Put(DigitChar(UruguayanCheckDigit(digits.View())));
}

TNumberText UruguayanCedula(const TPerson&, const TBirth&, Random& random) {
    return UruguayanCedulaOf(Between(random, 1000000, 6999999));
}

constexpr std::uint64_t uruguayanSerials = 6000000;

TNumberText UruguayanCedulaOfSerial(const TPerson&, const TBirth&, std::uint64_t serial) {
    return UruguayanCedulaOf(1000000 + serial);
}

// ---- Countries whose number carries the place of registration ---------------

TNumberText BrazilianCpfOf(std::string_view base) {
    const int first = (11 - WeightedSum(base, {10, 9, 8, 7, 6, 5, 4, 3, 2}) % 11) % 11 % 10;
    const int second =
        (11 - (WeightedSum(base, {11, 10, 9, 8, 7, 6, 5, 4, 3}) + 2 * first) % 11) % 11 % 10;
    TNumberText number;
    number.Grouped(base, {3, 3, 3}, '.').Put('-');
    return number.Put(DigitChar(first)).Put(DigitChar(second));
}

TNumberText BrazilianCpf(const TPerson& person, const TBirth&, Random& random) {
    const int region = RequireDigitCode(person, "A Brazilian CPF");
    for (;;) {
        TNumberText digits;
        RandomDigits(digits, random, 8).Put(DigitChar(region));
        const std::string_view base = digits.View();
        if (std::all_of(base.begin(), base.end(), [&](char c) { return c == base[0]; }))
            continue;
        return BrazilianCpfOf(base);
    }
}

// Every eight digits before the region's but the region's digit eight times.
constexpr std::uint64_t brazilianSerials = 100000000 - 1;

TNumberText BrazilianCpfOfSerial(const TPerson& person, const TBirth&, std::uint64_t serial) {
    const int region = RequireDigitCode(person, "A Brazilian CPF");
    const std::uint64_t sameDigits = static_cast<std::uint64_t>(region) * 11111111;
    TNumberText digits;
    digits.Padded(serial < sameDigits ? serial : serial + 1, 8).Put(DigitChar(region));
    return BrazilianCpfOf(digits.View());
}

TNumberText CanadianSinOf(TNumberText payload) {
    payload.Put(DigitChar(LuhnCheckDigit(payload.View())));
    return TNumberText().Grouped(payload.View(), {3, 3, 3}, ' ');
}

TNumberText CanadianSin(const TPerson& person, const TBirth&, Random& random) {
    TNumberText payload;
    payload.Put(DigitChar(RequireDigitCode(person, "A Canadian SIN")));
    RandomDigits(payload, random, 7);
    return CanadianSinOf(payload);
}

constexpr std::uint64_t canadianSerials = 10000000;

TNumberText CanadianSinOfSerial(const TPerson& person, const TBirth&, std::uint64_t serial) {
    TNumberText payload;
    payload.Put(DigitChar(RequireDigitCode(person, "A Canadian SIN"))).Padded(serial, 7);
    return CanadianSinOf(payload);
}

// ---- Countries whose number carries the birth date and sex ------------------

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

TNumberText AustrianVnr(const TPerson&, const TBirth& birth, Random& random) {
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

TNumberText BelgianNnOf(const TBirth& birth, std::uint64_t serial) {
    TNumberText digits;
    Yymmdd(digits, birth).Padded(serial, 3);
    // From 2000 on the check is taken as though a 2 stood before the date.
    const std::uint64_t checked =
        ValueOf(digits.View()) + (BornFrom2000(birth) ? 2000000000ULL : 0);
    digits.TwoDigits(static_cast<int>(97 - checked % 97));
    TNumberText number;
    number.Grouped(digits.View(), {2, 2, 2}, '.').Put('-');
    return number.Grouped(digits.View().substr(6), {3, 2}, '.');
}

TNumberText BelgianNn(const TPerson& person, const TBirth& birth, Random& random) {
    return BelgianNnOf(birth, SerialForSex(random, 1, 997, person.sex));
}

// 1-997: 499 odd ones for men, 498 even ones for women.
constexpr std::uint64_t belgianSerials = 498;

TNumberText BelgianNnOfSerial(const TPerson& person, const TBirth& birth, std::uint64_t serial) {
    return BelgianNnOf(birth, NthForSex(1, person.sex, serial));
}

TNumberText CzechDate(const TPerson& person, const TBirth& birth) {
    TNumberText date;
    date.TwoDigits(birth.year % 100)
        .TwoDigits(birth.month + (IsMale(person) ? 0 : 50))
        .TwoDigits(birth.day);
    return date;
}

// Before 1985 a remainder of ten was written as 0; since then such serials are
// skipped.
std::optional<int> CzechCheck(std::uint64_t dateValue, std::uint64_t serial, int year) {
    const int check = static_cast<int>((dateValue * 1000 + serial) % 11);
    if (check != 10)
        return check;
    if (year >= 1985)
        return std::nullopt;
    return 0;
}

TNumberText CzechRodneCislo(const TPerson& person, const TBirth& birth, Random& random) {
    TNumberText date = CzechDate(person, birth);
    // Numbers given before 1954 have three digits after the slash and no check.
    if (birth.year < 1954)
        return date.Put('/').Padded(Between(random, 1, 999), 3);
    const std::uint64_t dateValue = ValueOf(date.View());
    for (;;) {
        const std::uint64_t serial = random.Below(1000);
        if (const std::optional<int> check = CzechCheck(dateValue, serial, birth.year))
            return date.Put('/').Padded(serial, 3).Put(DigitChar(*check));
    }
}

// 999 serials before 1954; from 1985 every eleventh of the thousand serials,
// 90 or 91 of them, has no check digit.
constexpr std::uint64_t czechSerials = 909;

TNumberText CzechRodneCisloOfSerial(const TPerson& person, const TBirth& birth,
                                    std::uint64_t serial) {
    TNumberText date = CzechDate(person, birth);
    if (birth.year < 1954)
        return date.Put('/').Padded(serial + 1, 3);
    const std::uint64_t dateValue = ValueOf(date.View());
    std::uint64_t individual = serial;
    if (birth.year >= 1985) {
        // The first serial without a check digit; the others follow every 11.
        const std::uint64_t skipped = (21 - dateValue * 1000 % 11) % 11;
        if (serial >= skipped)
            individual += 1 + (serial - skipped) / 10;
    }
    const int check = CzechCheck(dateValue, individual, birth.year).value();
    return date.Put('/').Padded(individual, 3).Put(DigitChar(check));
}

// The seventh digit together with the year gives the century.
std::string_view DanishCenturyDigits(int year) {
    return year < 1937 ? "0123" : year < 2000 ? "012349" : year < 2037 ? "456789" : "5678";
}

int DanishLastDigit(std::string_view firstNine) {
    return (11 - WeightedSum(firstNine, {4, 3, 2, 7, 6, 5, 4, 3, 2}) % 11) % 11;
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

TNumberText DanishCpr(const TPerson& person, const TBirth& birth, Random& random) {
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

// 3 and 4 for men and women born in the 1900s, 5 and 6 from 2000.
TNumberText EstonianIsikukoodOf(const TPerson& person, const TBirth& birth, std::uint64_t serial) {
    const int first = (BornFrom2000(birth) ? 5 : 3) + (IsMale(person) ? 0 : 1);
    TNumberText digits;
    Yymmdd(digits.Put(DigitChar(first)), birth).Padded(serial, 3);
    int check = WeightedSum(digits.View(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 1}) % 11;
    if (check == 10)
        check = WeightedSum(digits.View(), {3, 4, 5, 6, 7, 8, 9, 1, 2, 3}) % 11 % 10;
    return digits.Put(DigitChar(check));
}

TNumberText EstonianIsikukood(const TPerson& person, const TBirth& birth, Random& random) {
    return EstonianIsikukoodOf(person, birth, random.Below(1000));
}

constexpr std::uint64_t estonianSerials = 1000;

TNumberText FinnishHetuOf(const TBirth& birth, std::uint64_t individual) {
    TNumberText date;
    Ddmmyy(date, birth);
    constexpr std::string_view checkCharacters = "0123456789ABCDEFHJKLMNPRSTUVWXY";
    const std::uint64_t checked = ValueOf(date.View()) * 1000 + individual;
    TNumberText number;
    number.Put(date.View()).Put(BornFrom2000(birth) ? 'A' : '-').Padded(individual, 3);
    return number.Put(checkCharacters[checked % 31]);
}

TNumberText FinnishHetu(const TPerson& person, const TBirth& birth, Random& random,
                        bool synthetic) {
    // 900-999 is kept for test persons; real ones start at 002.
    return FinnishHetuOf(birth, synthetic ? SerialForSex(random, 900, 999, person.sex)
                                          : SerialForSex(random, 2, 899, person.sex));
}

// 449 of 002-899 and 50 of 900-999 for each sex.
constexpr std::uint64_t finnishSerials = 449;
constexpr std::uint64_t finnishTestSerials = 50;

TNumberText FinnishHetuOfSerial(const TPerson& person, const TBirth& birth, std::uint64_t serial,
                                Random&, bool synthetic) {
    return FinnishHetuOf(birth, NthForSex(synthetic ? 900 : 2, person.sex, serial));
}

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

TNumberText FrenchNir(const TPerson& person, const TBirth& birth, Random& random) {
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

// 1 and 2 for men and women born in the 1900s, 3 and 4 from 2000.
TNumberText HungarianDate(const TPerson& person, const TBirth& birth) {
    const int first = (BornFrom2000(birth) ? 3 : 1) + (IsMale(person) ? 0 : 1);
    TNumberText digits;
    Yymmdd(digits.Put(DigitChar(first)), birth);
    return digits;
}

TNumberText HungarianSzemelyiSzamOf(std::string_view firstTen, int check) {
    TNumberText number;
    number.Put(firstTen.substr(0, 1)).Put('-').Put(firstTen.substr(1, 6)).Put('-');
    return number.Put(firstTen.substr(7)).Put(DigitChar(check));
}

TNumberText HungarianSzemelyiSzam(const TPerson& person, const TBirth& birth, Random& random) {
    const TNumberText date = HungarianDate(person, birth);
    for (;;) {
        TNumberText digits = date;
        RandomDigits(digits, random, 3);
        if (const std::optional<int> check = HungarianCheck(digits.View(), birth.year < 1997))
            return HungarianSzemelyiSzamOf(digits.View(), *check);
    }
}

// A hundred leading serial pairs, then nine of the ten last digits (weighed 10
// or 1, prime to 11).
constexpr std::uint64_t hungarianSerials = 100 * 9;

TNumberText HungarianSzemelyiSzamOfSerial(const TPerson& person, const TBirth& birth,
                                          std::uint64_t serial) {
    TNumberText leading = HungarianDate(person, birth);
    leading.Padded(serial / 9, 2);
    const bool before1997 = birth.year < 1997;
    const TNumberText digits = WithNthAllowedDigit(leading, serial % 9, [&](std::string_view all) {
        return HungarianCheck(all, before1997).has_value();
    });
    return HungarianSzemelyiSzamOf(digits.View(), *HungarianCheck(digits.View(), before1997));
}

// 10 is never issued.
int IcelandicCheck(std::string_view firstEight) {
    return (11 - WeightedSum(firstEight, {3, 2, 7, 6, 5, 4, 3, 2}) % 11) % 11;
}

TNumberText IcelandicKennitalaOf(const TNumberText& digits, const TBirth& birth) {
    // The last digit is the century: 9 for the 1900s, 0 for the 2000s.
    TNumberText number;
    number.Put(digits.View().substr(0, 6)).Put('-').Put(digits.View().substr(6));
    return number.Put(DigitChar(IcelandicCheck(digits.View())))
        .Put(BornFrom2000(birth) ? '0' : '9');
}

TNumberText IcelandicKennitala(const TPerson&, const TBirth& birth, Random& random) {
    for (;;) {
        TNumberText digits;
        Ddmmyy(digits, birth).Padded(Between(random, 20, 99), 2);
        if (IcelandicCheck(digits.View()) != 10)
            return IcelandicKennitalaOf(digits, birth);
    }
}

// Serials 20-99: eight leading digits, then nine of the ten last ones
// (weighed 2, prime to 11).
constexpr std::uint64_t icelandicSerials = 8 * 9;

TNumberText IcelandicKennitalaOfSerial(const TPerson&, const TBirth& birth, std::uint64_t serial) {
    TNumberText leading;
    Ddmmyy(leading, birth).Put(DigitChar(2 + static_cast<int>(serial / 9)));
    return IcelandicKennitalaOf(
        WithNthAllowedDigit(leading, serial % 9,
                            [](std::string_view all) { return IcelandicCheck(all) != 10; }),
        birth);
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

TNumberText ItalianCodiceFiscale(const TPerson& person, const TBirth& birth, Random&) {
    TNumberText code = ItalianCodeWithoutCheck(person, birth);
    return code.Put(ItalianCheckCharacter(code.View()));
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
    return code.Put(ItalianCheckCharacter(code.View()));
}

// Test persons have 80 added to the month.
TNumberText NorwegianDate(const TBirth& birth, bool synthetic) {
    TNumberText date;
    date.TwoDigits(birth.day).TwoDigits(birth.month + (synthetic ? 80 : 0));
    date.TwoDigits(birth.year % 100);
    return date;
}

// Both check digits, or nothing when either would be 10.
std::optional<std::array<int, 2>> NorwegianCheckDigits(std::string_view firstNine) {
    const int first = (11 - WeightedSum(firstNine, {3, 7, 6, 1, 8, 9, 4, 5, 2}) % 11) % 11;
    if (first == 10)
        return std::nullopt;
    const int second =
        (11 - (WeightedSum(firstNine, {5, 4, 3, 2, 7, 6, 5, 4, 3}) + 2 * first) % 11) % 11;
    if (second == 10)
        return std::nullopt;
    return std::array<int, 2>{first, second};
}

TNumberText NorwegianFodselsnummerOf(TNumberText digits, const std::array<int, 2>& checks) {
    return digits.Put(DigitChar(checks[0])).Put(DigitChar(checks[1]));
}

TNumberText NorwegianFodselsnummer(const TPerson& person, const TBirth& birth, Random& random,
                                   bool synthetic) {
    // Individual numbers 000-499 belong to the 1900s, 500-999 to 2000-2039.
    const TNumberText date = NorwegianDate(birth, synthetic);
    for (;;) {
        const std::uint64_t individual = BornFrom2000(birth)
                                             ? SerialForSex(random, 500, 999, person.sex)
                                             : SerialForSex(random, 0, 499, person.sex);
        TNumberText digits = date;
        digits.Padded(individual, 3);
        if (const auto checks = NorwegianCheckDigits(digits.View()))
            return NorwegianFodselsnummerOf(digits, *checks);
    }
}

// Five first individual digits for the century, five last ones for the sex,
// and of the ten middle ones at least the eight both check digits exist for:
// the middle digit moves the first check digit by 5 and the second by 6 times
// itself, each prime to 11, so each is 10 for at most one of them.
constexpr std::uint64_t norwegianSerials = 5 * 5 * 8;

TNumberText NorwegianFodselsnummerOfSerial(const TPerson& person, const TBirth& birth,
                                           std::uint64_t serial, Random&, bool synthetic) {
    const TNumberText date = NorwegianDate(birth, synthetic);
    const int first = (BornFrom2000(birth) ? 5 : 0) + static_cast<int>(serial / 40);
    const int last = static_cast<int>(NthForSex(0, person.sex, serial / 8 % 5));
    const auto withMiddle = [&](int middle) {
        TNumberText digits = date;
        return digits.Put(DigitChar(first)).Put(DigitChar(middle)).Put(DigitChar(last));
    };
    const TNumberText digits = withMiddle(NthAllowedDigit(serial % 8, [&](int middle) {
        return NorwegianCheckDigits(withMiddle(middle).View()).has_value();
    }));
    return NorwegianFodselsnummerOf(digits, *NorwegianCheckDigits(digits.View()));
}

TNumberText PolishPeselOf(const TBirth& birth, std::uint64_t serial) {
    // The century is in the month: plus 20 from 2000.
    TNumberText digits;
    digits.TwoDigits(birth.year % 100)
        .TwoDigits(birth.month + (BornFrom2000(birth) ? 20 : 0))
        .TwoDigits(birth.day)
        .Padded(serial, 4);
    const int check = (10 - WeightedSum(digits.View(), {1, 3, 7, 9, 1, 3, 7, 9, 1, 3}) % 10) % 10;
    return digits.Put(DigitChar(check));
}

TNumberText PolishPesel(const TPerson& person, const TBirth& birth, Random& random) {
    return PolishPeselOf(birth, SerialForSex(random, 0, 9999, person.sex));
}

constexpr std::uint64_t polishSerials = 5000;

TNumberText PolishPeselOfSerial(const TPerson& person, const TBirth& birth, std::uint64_t serial) {
    return PolishPeselOf(birth, NthForSex(0, person.sex, serial));
}

// 50 is the register of Slovenia.
TNumberText SlovenianDate(const TBirth& birth) {
    TNumberText prefix;
    prefix.TwoDigits(birth.day).TwoDigits(birth.month);
    prefix.Padded(static_cast<std::uint64_t>(birth.year % 1000), 3).Put("50");
    return prefix;
}

// A remainder of 1 leaves no check digit.
int SlovenianRemainder(std::string_view firstTwelve) {
    return WeightedSum(firstTwelve, {7, 6, 5, 4, 3, 2, 7, 6, 5, 4, 3, 2}) % 11;
}

TNumberText SlovenianEmsoOf(TNumberText digits) {
    const int remainder = SlovenianRemainder(digits.View());
    return digits.Put(DigitChar(remainder == 0 ? 0 : 11 - remainder));
}

TNumberText SlovenianEmso(const TPerson& person, const TBirth& birth, Random& random) {
    // 000-499 for men, 500-999 for women.
    const TNumberText prefix = SlovenianDate(birth);
    for (;;) {
        TNumberText digits = prefix;
        digits.Padded(IsMale(person) ? Between(random, 0, 499) : Between(random, 500, 999), 3);
        if (SlovenianRemainder(digits.View()) != 1)
            return SlovenianEmsoOf(digits);
    }
}

// Fifty leading serial pairs for each sex, then nine of the ten last digits
// (weighed 2, prime to 11).
constexpr std::uint64_t slovenianSerials = 50 * 9;

TNumberText SlovenianEmsoOfSerial(const TPerson& person, const TBirth& birth,
                                  std::uint64_t serial) {
    TNumberText leading = SlovenianDate(birth);
    leading.Padded((IsMale(person) ? 0 : 50) + serial / 9, 2);
    return SlovenianEmsoOf(WithNthAllowedDigit(
        leading, serial % 9, [](std::string_view all) { return SlovenianRemainder(all) != 1; }));
}

TNumberText SouthAfricanIdOf(const TBirth& birth, std::uint64_t serial) {
    // Then 0 for a citizen and the former race digit, now 8.
    TNumberText payload;
    Yymmdd(payload, birth).Padded(serial, 4).Put("08");
    return payload.Put(DigitChar(LuhnCheckDigit(payload.View())));
}

TNumberText SouthAfricanId(const TPerson& person, const TBirth& birth, Random& random) {
    // Women 0000-4999, men 5000-9999.
    return SouthAfricanIdOf(birth, IsMale(person) ? Between(random, 5000, 9999)
                                                  : Between(random, 0, 4999));
}

constexpr std::uint64_t southAfricanSerials = 5000;

TNumberText SouthAfricanIdOfSerial(const TPerson& person, const TBirth& birth,
                                   std::uint64_t serial) {
    return SouthAfricanIdOf(birth, (IsMale(person) ? 5000 : 0) + serial);
}

TNumberText SwedishPersonnummerOf(const TBirth& birth, const TNumberText& serial) {
    TNumberText checked;
    Yymmdd(checked, birth).Put(serial.View());
    // The twelve-digit form names the century outright: the ten-digit one
    // depends on the day it is read.
    TNumberText number;
    number.Padded(static_cast<std::uint64_t>(birth.year), 4).Put(checked.View().substr(2, 4));
    return number.Put('-').Put(serial.View()).Put(DigitChar(LuhnCheckDigit(checked.View())));
}

TNumberText SwedishPersonnummer(const TPerson& person, const TBirth& birth, Random& random) {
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

// ---- The table --------------------------------------------------------------

using TDraw = TNumberText (*)(const TPerson&, const TBirth&, Random&, bool synthetic);
using TOfSerial = TNumberText (*)(const TPerson&, const TBirth&, std::uint64_t serial, Random&,
                                  bool synthetic);

template <TNumberText (*Draw)(const TPerson&, const TBirth&, Random&)>
TNumberText WithoutSyntheticSeries(const TPerson& person, const TBirth& birth, Random& random,
                                   bool) {
    return Draw(person, birth, random);
}

template <TNumberText (*OfSerial)(const TPerson&, const TBirth&, std::uint64_t)>
TNumberText WholeBySerial(const TPerson& person, const TBirth& birth, std::uint64_t serial, Random&,
                          bool) {
    return OfSerial(person, birth, serial);
}

struct TSerialSpace {
    std::uint64_t count;
    std::uint64_t testSeriesCount;
    bool perBirthDate;
    int yearCycle;
};

constexpr TSerialSpace InAll(std::uint64_t count) {
    return {count, count, false, 0};
}

// A two-digit year with nothing to tell the century repeats every 100 years.
constexpr TSerialSpace PerBirthDate(std::uint64_t count, int yearCycle = 0) {
    return {count, count, true, yearCycle};
}

struct TCountryRule {
    std::string_view iso;
    std::string_view kind;
    TBirthYears birthYears;
    TDraw draw;
    TOfSerial ofSerial;
    TSerialSpace serials;
};

// Numbers whose digits give the century as well as the year.
constexpr TBirthYears CenturyCoded = {1900, 2039};
// Two digits hold the year only from year 1 on.
constexpr TBirthYears TwoDigitYear = {1, AnyBirthYear.last};

constexpr std::array<TCountryRule, 30> countryRules = {{
    {"AT", "Sozialversicherungsnummer", AnyBirthYear, WithoutSyntheticSeries<AustrianVnr>,
     WholeBySerial<AustrianVnrOfSerial>, PerBirthDate(austrianSerials, 100)},
    {"AU", "TFN", AnyBirthYear, WithoutSyntheticSeries<AustralianTfn>,
     WholeBySerial<AustralianTfnOfSerial>, InAll(australianSerials)},
    {"BE", "Rijksregisternummer", CenturyCoded, WithoutSyntheticSeries<BelgianNn>,
     WholeBySerial<BelgianNnOfSerial>, PerBirthDate(belgianSerials)},
    {"BR", "CPF", AnyBirthYear, WithoutSyntheticSeries<BrazilianCpf>,
     WholeBySerial<BrazilianCpfOfSerial>, InAll(brazilianSerials)},
    {"CA", "SIN", AnyBirthYear, WithoutSyntheticSeries<CanadianSin>,
     WholeBySerial<CanadianSinOfSerial>, InAll(canadianSerials)},
    {"CH", "AHV-Nummer", AnyBirthYear, WithoutSyntheticSeries<SwissAhv>,
     WholeBySerial<SwissAhvOfSerial>, InAll(swissSerials)},
    {"CY", "TIC", AnyBirthYear, WithoutSyntheticSeries<CypriotTic>,
     WholeBySerial<CypriotTicOfSerial>, InAll(cypriotSerials)},
    {"CZ", "rodné číslo", CenturyCoded, WithoutSyntheticSeries<CzechRodneCislo>,
     WholeBySerial<CzechRodneCisloOfSerial>, PerBirthDate(czechSerials)},
    {"DE", "IdNr", AnyBirthYear, WithoutSyntheticSeries<GermanIdNr>,
     WholeBySerial<GermanIdNrOfSerial>, InAll(germanSerials)},
    {"DK", "CPR-nummer", CenturyCoded, WithoutSyntheticSeries<DanishCpr>,
     WholeBySerial<DanishCprOfSerial>, PerBirthDate(danishSerials)},
    {"EE", "isikukood", CenturyCoded, WithoutSyntheticSeries<EstonianIsikukood>,
     WholeBySerial<EstonianIsikukoodOf>, PerBirthDate(estonianSerials)},
    {"ES", "DNI", AnyBirthYear, WithoutSyntheticSeries<SpanishDni>,
     WholeBySerial<SpanishDniOfSerial>, InAll(spanishSerials)},
    {"FI",
     "henkilötunnus",
     CenturyCoded,
     FinnishHetu,
     FinnishHetuOfSerial,
     {finnishSerials, finnishTestSerials, true, 0}},
    {"FR", "NIR", TwoDigitYear, WithoutSyntheticSeries<FrenchNir>, WholeBySerial<FrenchNirOfSerial>,
     PerBirthDate(frenchSerials, 100)},
    {"GB", "National Insurance number", AnyBirthYear, WithoutSyntheticSeries<BritishNino>,
     BritishNinoOfSerial, InAll(britishSerials)},
    {"GL", "CPR-nummer", CenturyCoded, WithoutSyntheticSeries<DanishCpr>,
     WholeBySerial<DanishCprOfSerial>, PerBirthDate(danishSerials)},
    {"HU", "személyi szám", CenturyCoded, WithoutSyntheticSeries<HungarianSzemelyiSzam>,
     WholeBySerial<HungarianSzemelyiSzamOfSerial>, PerBirthDate(hungarianSerials)},
    {"IS", "kennitala", CenturyCoded, WithoutSyntheticSeries<IcelandicKennitala>,
     WholeBySerial<IcelandicKennitalaOfSerial>, PerBirthDate(icelandicSerials)},
    {"IT", "codice fiscale", AnyBirthYear, WithoutSyntheticSeries<ItalianCodiceFiscale>,
     WholeBySerial<ItalianCodiceFiscaleOfSerial>, PerBirthDate(italianSerials, 100)},
    {"NL", "BSN", AnyBirthYear, WithoutSyntheticSeries<DutchBsn>, WholeBySerial<DutchBsnOfSerial>,
     InAll(dutchSerials)},
    {"NO", "fødselsnummer", CenturyCoded, NorwegianFodselsnummer, NorwegianFodselsnummerOfSerial,
     PerBirthDate(norwegianSerials)},
    {"NZ", "IRD number", AnyBirthYear, WithoutSyntheticSeries<NewZealandIrd>,
     WholeBySerial<NewZealandIrdOfSerial>, InAll(newZealandSerials)},
    {"PL", "PESEL", CenturyCoded, WithoutSyntheticSeries<PolishPesel>,
     WholeBySerial<PolishPeselOfSerial>, PerBirthDate(polishSerials)},
    {"PT", "NIF", AnyBirthYear, WithoutSyntheticSeries<PortugueseNif>,
     WholeBySerial<PortugueseNifOfSerial>, InAll(portugueseSerials)},
    {"SE", "personnummer", CenturyCoded, WithoutSyntheticSeries<SwedishPersonnummer>,
     WholeBySerial<SwedishPersonnummerOfSerial>, PerBirthDate(swedishSerials)},
    {"SI", "EMŠO", CenturyCoded, WithoutSyntheticSeries<SlovenianEmso>,
     WholeBySerial<SlovenianEmsoOfSerial>, PerBirthDate(slovenianSerials)},
    {"TN", "CIN", AnyBirthYear, WithoutSyntheticSeries<TunisianCin>,
     WholeBySerial<TunisianCinOfSerial>, InAll(tunisianSerials)},
    {"UY", "cédula de identidad", AnyBirthYear, WithoutSyntheticSeries<UruguayanCedula>,
     WholeBySerial<UruguayanCedulaOfSerial>, InAll(uruguayanSerials)},
    {"US", "SSN", AnyBirthYear, WithoutSyntheticSeries<AmericanSsn>,
     WholeBySerial<AmericanSsnOfSerial>, InAll(americanSerials)},
    {"ZA", "ID number", AnyBirthYear, WithoutSyntheticSeries<SouthAfricanId>,
     WholeBySerial<SouthAfricanIdOfSerial>, PerBirthDate(southAfricanSerials, 100)},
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

const TCountryRule& RequireCountryRule(std::string_view iso) {
    const TCountryRule* rule = FindCountryRule(iso);
    if (!rule)
        throw TavrinelError("No national identity number is known for the country code \"" +
                            std::string(iso) + "\"");
    return *rule;
}

TBirth RequireBirth(const TCountryRule& rule, const TPerson& person) {
    TBirth birth{};
    person.birthDate.getDate(&birth.year, &birth.month, &birth.day);
    const TBirthYears years = rule.birthYears;
    if (birth.year < years.first || birth.year > years.last) {
        const std::string range =
            years.last == AnyBirthYear.last
                ? "from " + std::to_string(years.first) + " on"
                : std::to_string(years.first) + " to " + std::to_string(years.last);
        throw TavrinelError("A " + std::string(rule.kind) + " can be drawn only for birth years " +
                            range + ", not " + std::to_string(birth.year));
    }
    return birth;
}

} // namespace

TNationalId DrawNationalId(const TPerson& person, Random& random, bool synthetic) {
    const TCountryRule& rule = RequireCountryRule(person.countryIso);
    const TBirth birth = RequireBirth(rule, person);
    return {rule.draw(person, birth, random, synthetic).Text(), rule.kind};
}

std::optional<TNationalIdSerials> NationalIdSerials(std::string_view countryIso, bool synthetic) {
    const TCountryRule* rule = FindCountryRule(countryIso);
    if (!rule)
        return std::nullopt;
    const TSerialSpace& space = rule->serials;
    return TNationalIdSerials{synthetic ? space.testSeriesCount : space.count, space.perBirthDate,
                              space.yearCycle};
}

TNationalId NationalIdOfSerial(const TPerson& person, std::uint64_t serial, Random& random,
                               bool synthetic) {
    const TCountryRule& rule = RequireCountryRule(person.countryIso);
    const TBirth birth = RequireBirth(rule, person);
    const std::uint64_t count = synthetic ? rule.serials.testSeriesCount : rule.serials.count;
    if (serial >= count)
        throw std::out_of_range("Serial " + std::to_string(serial) + " of a " +
                                std::string(rule.kind) + " is beyond its " + std::to_string(count) +
                                " numbers");
    return {rule.ofSerial(person, birth, serial, random, synthetic).Text(), rule.kind};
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
    return IsAllocatedPrefix(prefix);
}

} // namespace tavrinel
