// Germany: steuerliche Identifikationsnummer (IdNr), "NN NNN NNN NNC": ten
// digits, the first not 0, of which exactly one appears twice or three times
// (never three in a row) and every other at most once, then the check digit
// of ISO 7064 MOD 11-10.
// Source: the Bundeszentralamt für Steuern (BZSt), which allots the numbers.

#include "identity/national_id/CountryRule.h"

#include <cstddef>
#include <utility>

namespace tavrinel::national_id {

namespace {

// ISO 7064 MOD 11-10, a pure system over the digits; no other number here
// uses it.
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

TNumberText DrawGermanIdNr(const TPerson&, const TBirth&, Random& random) {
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

} // namespace

extern constinit const TCountryRule GermanIdNr =
    PlainRule<DrawGermanIdNr, GermanIdNrOfSerial>("IdNr", AnyBirthYear, InAll(germanSerials));

} // namespace tavrinel::national_id
