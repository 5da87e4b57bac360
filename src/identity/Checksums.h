#pragma once

// Check digits that several identity numbers and bank accounts share, each
// written once here. The rules that only one number uses stay in its own
// file.

#include <cstddef>
#include <initializer_list>
#include <string_view>

namespace tavrinel {

constexpr int Digit(char c) {
    return c - '0';
}
constexpr char DigitChar(int digit) {
    return static_cast<char>('0' + digit);
}

// The sum of digit times weight, the digits and the weights paired from the
// left as far as both go.
inline int WeightedSum(std::string_view digits, std::initializer_list<int> weights) {
    int sum = 0;
    auto weight = weights.begin();
    for (std::size_t i = 0; i < digits.size() && weight != weights.end(); ++i, ++weight)
        sum += Digit(digits[i]) * *weight;
    return sum;
}

// The same over all the digits, the weights repeating as often as they need.
inline int CyclicWeightedSum(std::string_view digits, std::initializer_list<int> weights) {
    int sum = 0;
    const int* weight = weights.begin();
    for (const char c : digits) {
        sum += Digit(c) * *weight;
        if (++weight == weights.end())
            weight = weights.begin();
    }
    return sum;
}

// The check digit that brings a weighted sum to a multiple of 10.
constexpr int Mod10Complement(int sum) {
    return (10 - sum % 10) % 10;
}

// The check digit, weighing 1, that brings a weighted sum to a multiple of
// 11; 10 where no digit does.
constexpr int Mod11Complement(int sum) {
    return (11 - sum % 11) % 11;
}

// Luhn's (ISO/IEC 7812-1) check digit of `payload`: every second digit from
// the right doubled, its digits summed, then the complement to a multiple of
// 10.
inline int LuhnCheckDigit(std::string_view payload) {
    int sum = 0;
    bool doubled = true;
    for (auto it = payload.rbegin(); it != payload.rend(); ++it, doubled = !doubled) {
        int digit = Digit(*it);
        if (doubled)
            digit = digit * 2 > 9 ? digit * 2 - 9 : digit * 2;
        sum += digit;
    }
    return Mod10Complement(sum);
}

// The check letter of Italy's Agenzia delle Entrate, for the codice fiscale
// and a bank account's CIN, which Cyprus's tax identification code also
// uses: the characters at odd places (the first, the third ...) through a
// fixed table, the others as their value (digits 0-9, letters A = 0 to Z =
// 25), the sum mod 26 as a letter.
char OddPlaceTableLetter(std::string_view code);

// ISO 7064 MOD 97-10 (IBANs, Belgian, Portuguese, Slovenian and Tunisian
// accounts): the remainder of `remainder` followed by `text`, digits counting
// as themselves and capitals A to Z as 10 to 35.
int Mod97(int remainder, std::string_view text);
inline int Mod97(std::string_view text) {
    return Mod97(0, text);
}
// The remainder with two zeros written after the number.
constexpr int TimesHundredMod97(int remainder) {
    return remainder * 10 % 97 * 10 % 97;
}

} // namespace tavrinel
