#include "Checksums.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace tavrinel {

char OddPlaceTableLetter(std::string_view code) {
    static constexpr std::array<int, 26> OddPlaceValues = {1,  0,  5,  7,  9,  13, 15, 17, 19,
                                                           21, 2,  4,  18, 20, 11, 3,  6,  8,
                                                           12, 14, 16, 10, 22, 25, 24, 23};
    int sum = 0;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        const int value = c >= 'A' && c <= 'Z' ? c - 'A' : Digit(c);
        sum += i % 2 == 0 ? OddPlaceValues[static_cast<std::size_t>(value)] : value;
    }
    return static_cast<char>('A' + sum % 26);
}

namespace {

// Anything but a digit or a capital counts as its distance from '0', one
// character at a time, as it always has.
int Mod97Step(int remainder, char c) {
    const int value = c >= 'A' && c <= 'Z' ? c - 'A' + 10 : c - '0';
    return (remainder * (value >= 10 ? 100 : 10) + value) % 97;
}

} // namespace

// Up to sixteen digits are gathered before each division, which a chain of
// one division per character would wait on: the remainder and 10^16 times
// it fit in 64 bits.
int Mod97(int remainder, std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (remainder < 0) {
            remainder = Mod97Step(remainder, text[i++]);
            continue;
        }
        auto gathered = static_cast<std::uint64_t>(remainder);
        for (int digits = 0; i < text.size() && digits <= 14; ++i) {
            const char c = text[i];
            if (c >= '0' && c <= '9') {
                gathered = gathered * 10 + static_cast<std::uint64_t>(c - '0');
                digits += 1;
            } else if (c >= 'A' && c <= 'Z') {
                gathered = gathered * 100 + static_cast<std::uint64_t>(c - 'A' + 10);
                digits += 2;
            } else {
                break;
            }
        }
        remainder = static_cast<int>(gathered % 97);
        if (i < text.size() && !(text[i] >= '0' && text[i] <= '9') &&
            !(text[i] >= 'A' && text[i] <= 'Z'))
            remainder = Mod97Step(remainder, text[i++]);
    }
    return remainder;
}

} // namespace tavrinel
