#pragma once

// What the files in countries/ share: the number text, the birth date taken
// apart, the helpers that draw and count serials, the kinds of number several
// countries have, and the rule each file defines for the registry
// (Registry.cpp).

#include "NationalIds.h"
#include "generation/Random.h"
#include "identity/Checksums.h"
#include "identity/FixedText.h"
#include "store/Errors.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tavrinel::national_id {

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

inline TNumberText& Yymmdd(TNumberText& text, const TBirth& birth) {
    return text.TwoDigits(birth.year % 100).TwoDigits(birth.month).TwoDigits(birth.day);
}
inline TNumberText& Ddmmyy(TNumberText& text, const TBirth& birth) {
    return text.TwoDigits(birth.day).TwoDigits(birth.month).TwoDigits(birth.year % 100);
}

inline bool IsMale(const TPerson& person) {
    return person.sex == TGender::Male;
}
inline bool BornFrom2000(const TBirth& birth) {
    return birth.year >= 2000;
}

inline std::uint64_t Between(Random& random, std::uint64_t low, std::uint64_t high) {
    return low + random.Below(high - low + 1);
}

inline std::uint64_t PowerOfTen(int exponent) {
    std::uint64_t power = 1;
    for (int i = 0; i < exponent; ++i)
        power *= 10;
    return power;
}

inline TNumberText& RandomDigits(TNumberText& text, Random& random, int count) {
    return text.Padded(random.Below(PowerOfTen(count)), static_cast<std::size_t>(count));
}

// The value of a run of digits short enough for 64 bits.
inline std::uint64_t ValueOf(std::string_view digits) {
    std::uint64_t value = 0;
    for (const char c : digits)
        value = value * 10 + static_cast<std::uint64_t>(Digit(c));
    return value;
}

inline bool AllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The place code as its single digit; else a TavrinelError saying that
// `what` ("A Canadian SIN") needs one.
inline int RequireDigitCode(const TPerson& person, std::string_view what) {
    if (person.placeCode.size() != 1 || !AllDigits(person.placeCode))
        throw TavrinelError(std::string(what) + " needs a single digit for the place, not \"" +
                            std::string(person.placeCode) + "\"");
    return Digit(person.placeCode[0]);
}

// A number in [low, high] whose last digit is odd for men and even for women,
// the way most registers mark the sex.
inline std::uint64_t SerialForSex(Random& random, std::uint64_t low, std::uint64_t high,
                                  TGender sex) {
    const std::uint64_t parity = sex == TGender::Male ? 1 : 0;
    const std::uint64_t first = low % 2 == parity ? low : low + 1;
    const std::uint64_t last = high % 2 == parity ? high : high - 1;
    return first + 2 * random.Below((last - first) / 2 + 1);
}

// The `serial`-th number, from 0, whose last digit is odd for men and even for
// women, counting from `low`.
inline std::uint64_t NthForSex(std::uint64_t low, TGender sex, std::uint64_t serial) {
    const std::uint64_t parity = sex == TGender::Male ? 1 : 0;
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

// ---- Numbers written alike in two registers ----------------------------------
//
// A few registers write their numbers alike, so that a number of one may read
// as one of another: ten digits around a dash in Denmark, Iceland and Finland,
// eleven digits in Norway, Poland and Estonia, nine in threes in Australia
// and Canada, thirteen in Slovenia and South Africa, eight and a letter in
// Cyprus and Spain. A run whose numbers must all differ takes them by serial,
// and there the later register of each such pair leaves out every number the
// earlier one's rule recognises: its serials count, in each block of its
// numbers, only as many as no block falls short of (each file gives the
// bound and why it holds). Cyprus and Spain, and Slovenia and South Africa,
// differ in a fixed place, so Spain and South Africa leave out by range.

// Whether `text` reads as a number of the register, by its form and check
// digits alone (the date it holds, and so the person, are not asked).
bool ReadsAsDanishCpr(std::string_view text);
bool ReadsAsIcelandicKennitala(std::string_view text);
bool ReadsAsCanadianSin(std::string_view text);
bool ReadsAsNorwegianFodselsnummer(std::string_view text);
bool ReadsAsPolishPesel(std::string_view text);

using TReadsAs = bool (*)(std::string_view text);

// The `k`-th, from 0, of the numbers `candidate(0)` to `candidate(size - 1)`
// (nothing where a serial gives no number) that none of `others` reads as
// its own. `k` stays below the fewest any block keeps, so a block that keeps
// fewer is a fault of that bound.
template <typename Candidate>
TNumberText NthNotReadAs(std::uint64_t size, std::uint64_t k, Candidate candidate,
                         std::initializer_list<TReadsAs> others) {
    for (std::uint64_t j = 0; j < size; ++j) {
        const std::optional<TNumberText> number = candidate(j);
        if (!number || std::any_of(others.begin(), others.end(),
                                   [&](TReadsAs readsAs) { return readsAs(number->View()); }))
            continue;
        if (k-- == 0)
            return *number;
    }
    throw std::logic_error("a block of serials keeps fewer numbers than its count");
}

// Whether `text` is digits with `separator` at each of `at`, nothing else.
inline bool DigitsWith(std::string_view text, std::size_t size,
                       std::initializer_list<std::size_t> at, char separator) {
    if (text.size() != size)
        return false;
    for (std::size_t i = 0; i < size; ++i) {
        const bool separated = std::find(at.begin(), at.end(), i) != at.end();
        if (separated ? text[i] != separator : text[i] < '0' || text[i] > '9')
            return false;
    }
    return true;
}

// The digits of `text` without its separators.
inline TNumberText DigitsOf(std::string_view text) {
    TNumberText digits;
    for (const char c : text)
        if (c >= '0' && c <= '9')
            digits.Put(c);
    return digits;
}

// ---- The rule of a country's number ------------------------------------------

// With `synthetic`, a number from the series kept for test persons, where the
// country has one.
using TDraw = TNumberText (*)(const TPerson&, const TBirth&, Random&, bool synthetic);
using TOfSerial = TNumberText (*)(const TPerson&, const TBirth&, std::uint64_t serial, Random&,
                                  bool synthetic);
// The same for the many numbers with no test series and nothing drawn by serial.
using TPlainDraw = TNumberText (*)(const TPerson&, const TBirth&, Random&);
using TPlainOfSerial = TNumberText (*)(const TPerson&, const TBirth&, std::uint64_t serial);

template <TPlainDraw Draw>
TNumberText WithoutSyntheticSeries(const TPerson& person, const TBirth& birth, Random& random,
                                   bool) {
    return Draw(person, birth, random);
}

template <TPlainOfSerial OfSerial>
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

// Numbers whose digits give the century as well as the year.
constexpr TBirthYears CenturyCoded = {1900, 2039};
// Two digits hold the year only from year 1 on.
constexpr TBirthYears TwoDigitYear = {1, AnyBirthYear.last};

// Each country file defines one as `extern constinit const`: set before any
// code runs, so the registry's pointers never meet a rule not yet made,
// whatever order the files are initialised in.
struct TCountryRule {
    std::string_view kind;
    TBirthYears birthYears;
    TDraw draw;
    TOfSerial ofSerial;
    TSerialSpace serials;
    // The register keeps a series for test persons (HasSyntheticSeries).
    bool syntheticSeries = false;
};

template <TPlainDraw Draw, TPlainOfSerial OfSerial>
constexpr TCountryRule PlainRule(std::string_view kind, TBirthYears birthYears,
                                 TSerialSpace serials) {
    return {kind, birthYears, WithoutSyntheticSeries<Draw>, WholeBySerial<OfSerial>, serials};
}

// ---- Kinds of number that several countries share --------------------------

// A number written by `written` from a value of [low, high], with nothing
// personal in it: drawn evenly, and by serial the serial-th value from low.
struct TValueInRange {
    std::uint64_t low;
    std::uint64_t high;
    TNumberText (*written)(std::uint64_t value);
};

template <const TValueInRange& Number>
TNumberText DrawValueInRange(const TPerson&, const TBirth&, Random& random, bool) {
    return Number.written(Between(random, Number.low, Number.high));
}

template <const TValueInRange& Number>
TNumberText ValueInRangeOfSerial(const TPerson&, const TBirth&, std::uint64_t serial, Random&,
                                 bool) {
    return Number.written(Number.low + serial);
}

template <const TValueInRange& Number>
constexpr TCountryRule ValueInRangeRule(std::string_view kind) {
    return {kind, AnyBirthYear, DrawValueInRange<Number>, ValueInRangeOfSerial<Number>,
            InAll(Number.high - Number.low + 1)};
}

// Eight digits from [low, high], both of eight digits, and a ninth that
// `check` gives them, 10 where none exists; written by `written`. Drawn again
// where there is no check digit. By serial, the first seven digits, then the
// nine of the ten eighth digits that leave one: the eighth digit weighs a
// number prime to 11, so at most one of ten leaves 10.
struct TEightDigitsAndCheck {
    std::uint64_t low;
    std::uint64_t high;
    int (*check)(std::string_view firstEight);
    TNumberText (*written)(std::string_view nineDigits);
};

template <const TEightDigitsAndCheck& Number>
TNumberText DrawEightDigitsAndCheck(const TPerson&, const TBirth&, Random& random, bool) {
    for (;;) {
        TNumberText digits;
        digits.Padded(Between(random, Number.low, Number.high), 8);
        if (const int check = Number.check(digits.View()); check != 10)
            return Number.written(digits.Put(DigitChar(check)).View());
    }
}

template <const TEightDigitsAndCheck& Number>
TNumberText EightDigitsAndCheckOfSerial(const TPerson&, const TBirth&, std::uint64_t serial,
                                        Random&, bool) {
    TNumberText leading;
    leading.Padded(Number.low / 10 + serial / 9, 7);
    TNumberText digits = WithNthAllowedDigit(
        leading, serial % 9, [](std::string_view all) { return Number.check(all) != 10; });
    return Number.written(digits.Put(DigitChar(Number.check(digits.View()))).View());
}

template <const TEightDigitsAndCheck& Number>
constexpr TCountryRule EightDigitsAndCheckRule(std::string_view kind) {
    return {kind, AnyBirthYear, DrawEightDigitsAndCheck<Number>,
            EightDigitsAndCheckOfSerial<Number>,
            InAll((Number.high / 10 - Number.low / 10 + 1) * 9)};
}

// A number written by `written` from the birth date and a serial of [low,
// high] whose last digit is odd for men and even for women: drawn evenly
// among those of the person's sex, or by serial counted from low. The sex
// with fewer of them in the range sets the count.
struct TSerialBySex {
    std::uint64_t low;
    std::uint64_t high;
    TNumberText (*written)(const TBirth& birth, std::uint64_t serial);
};

template <const TSerialBySex& Number>
TNumberText DrawSerialBySex(const TPerson& person, const TBirth& birth, Random& random, bool) {
    return Number.written(birth, SerialForSex(random, Number.low, Number.high, person.sex));
}

template <const TSerialBySex& Number>
TNumberText SerialBySexOfSerial(const TPerson& person, const TBirth& birth, std::uint64_t serial,
                                Random&, bool) {
    return Number.written(birth, NthForSex(Number.low, person.sex, serial));
}

template <const TSerialBySex& Number>
constexpr TCountryRule SerialBySexRule(std::string_view kind, TBirthYears birthYears) {
    return {kind, birthYears, DrawSerialBySex<Number>, SerialBySexOfSerial<Number>,
            PerBirthDate((Number.high - Number.low + 1) / 2)};
}

} // namespace tavrinel::national_id
