#pragma once

// What the bank account files share: the account text, the digits of a BBAN
// being filled in, and the values an account's form asks for, drawn or given
// by a serial.

#include "generation/Random.h"
#include "identity/Checksums.h"
#include "identity/FixedText.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel::bank {

// An account number built in place, so that drawing one allocates nothing
// until it is handed out. The longest, a Brazilian IBAN, has 29 characters.
class TAccountText : public TFixedText<TAccountText, 48> {
public:
    static constexpr const char* TooLong = "a bank account longer than 48 characters";

    TAccountText& TwoDigits(int value) {
        return Put(DigitChar(value / 10)).Put(DigitChar(value % 10));
    }
    template <typename Values> TAccountText& Digits(Values& values, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            Put(DigitChar(static_cast<int>(values.Below(10))));
        return *this;
    }
    // `value` with at least `shortest` digits: one length for each value, so that no two
    // values give the same account even where leading zeros are dropped.
    TAccountText& Number(std::uint64_t value, std::size_t shortest) {
        std::array<char, 20> digits{};
        std::size_t count = 0;
        do {
            digits[count++] = DigitChar(static_cast<int>(value % 10));
            value /= 10;
        } while (value != 0);
        for (; shortest > count; --shortest)
            Put('0');
        while (count > 0)
            Put(digits[--count]);
        return *this;
    }
};

// The characters of a BBAN or account, for filling in its check digits.
using TDigits = std::span<char>;

inline std::string_view Part(TDigits text, std::size_t first, std::size_t count) {
    return {text.data() + first, count};
}

inline void SetTwoDigits(TDigits text, std::size_t first, int value) {
    text[first] = DigitChar(value / 10);
    text[first + 1] = DigitChar(value % 10);
}

// 'n' a digit, 'a' a capital letter; anything else stands as written.
inline bool FitsShape(std::string_view code, std::string_view shape) {
    return code.size() == shape.size() &&
           std::equal(code.begin(), code.end(), shape.begin(), [](char c, char s) {
               return s == 'n' ? c >= '0' && c <= '9' : s == 'a' ? c >= 'A' && c <= 'Z' : c == s;
           });
}

// A code of the shape, to learn a form's serial space with.
inline std::string ShapeExample(std::string_view shape) {
    std::string code(shape);
    std::replace(code.begin(), code.end(), 'n', '0');
    std::replace(code.begin(), code.end(), 'a', 'A');
    return code;
}

// Accounts by serial (BankAccountOfSerial) and drawn ones (DrawBankAccount) are
// built by the same code from the values the account's form asks for, one at a
// time, each below its bound: Random itself gives drawn values; these give the
// values of a serial, or learn how many serials a form tells apart.

// No form gives more serials than this to a bank: far more than any run, and
// few enough that the engine can count banks times serials in 64 bits.
constexpr std::uint64_t MaxSerials = 1'000'000'000'000;

struct TSerialSpace {
    std::uint64_t serials = 1;
    std::size_t fields = 0; // how many of the first values carry the serial
};

// Gives zeros, or a one as value number `marked`, and notes the bounds, to
// learn a form's serial space.
class TValueBounds {
public:
    explicit TValueBounds(std::size_t marked = SIZE_MAX) : marked_(marked) {}
    std::uint64_t Below(std::uint64_t bound) {
        bounds_.push_back(bound);
        return bounds_.size() - 1 == marked_ ? 1 : 0;
    }
    std::size_t Count() const { return bounds_.size(); }
    // `lastLeftOpen`: the last value is not the serial's to give, as the
    // choice digit of a check that cannot always be made.
    TSerialSpace Space(bool lastLeftOpen) const {
        TSerialSpace space;
        space.fields = bounds_.size() - (lastLeftOpen ? 1 : 0);
        for (std::size_t i = 0; i < space.fields && space.serials < MaxSerials; ++i)
            space.serials = space.serials > MaxSerials / bounds_[i]
                                ? MaxSerials
                                : std::min(space.serials * bounds_[i], MaxSerials);
        return space;
    }

private:
    std::size_t marked_;
    std::vector<std::uint64_t> bounds_;
};

// The serial's digits in mixed radix, least significant first, as the first
// values the form asks for, while any serial of the space still differs in
// them; then drawn values.
class TSerialValues {
public:
    TSerialValues(std::uint64_t serial, const TSerialSpace& space, Random& random)
        : serial_(serial), serials_(space.serials), fields_(space.fields), random_(random) {
        if (serial >= space.serials)
            throw std::out_of_range("a bank account serial beyond the country's serials");
    }
    std::uint64_t Below(std::uint64_t bound) {
        if (fields_ == 0 || serials_ <= 1)
            return random_.Below(bound);
        fields_ -= 1;
        const std::uint64_t value = serial_ % bound;
        serial_ /= bound;
        serials_ = serials_ / bound + (serials_ % bound != 0);
        return value;
    }
    // Every digit of the serial went into the account, so no other serial
    // gives it; a space that promised more than its form holds fails here.
    void RequireSpent() const {
        if (serial_ != 0)
            throw std::logic_error("a bank account form holds fewer serials than it promised");
    }

private:
    std::uint64_t serial_;
    std::uint64_t serials_;
    std::size_t fields_;
    Random& random_;
};

// The serial space of `row`, a row of `Table`, as `measure` learns it: for
// every row at once, the first time any is asked for.
template <const auto& Table, typename Row, typename Measure>
const TSerialSpace& LearntSpace(const Row& row, Measure measure) {
    static const auto spaces = [&measure] {
        std::array<TSerialSpace, Table.size()> spaces;
        for (std::size_t i = 0; i < Table.size(); ++i)
            spaces[i] = measure(Table[i]);
        return spaces;
    }();
    return spaces[static_cast<std::size_t>(&row - Table.data())];
}

// The value of rank `choice` (below 9) among the ten of a digit for which
// `completes` holds, `completes` having run on it last. Built so for mod 11
// checks that some numbers cannot complete: a digit whose weight is prime to
// 11 moves the sum through ten different remainders, and only one remainder
// leaves no check digit, so at least nine values complete.
template <typename Completes> int NthCompletingDigit(std::uint64_t choice, Completes completes) {
    for (int digit = 0; digit < 10; ++digit)
        if (completes(digit) && choice-- == 0)
            return digit;
    throw std::logic_error("fewer than nine values of a bank account digit complete its check");
}

} // namespace tavrinel::bank
