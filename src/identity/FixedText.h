#pragma once

// Text built in place in a buffer of fixed size, so that drawing an identity
// number or a bank account allocates nothing until it is handed out.

#include <array>
#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tavrinel {

// `Derived` adds the helpers of its kind of text and names, in `TooLong`, the
// message for text that outgrows `Capacity`.
template <typename Derived, std::size_t Capacity> class TFixedText {
public:
    Derived& Put(char c) {
        if (size_ == chars_.size())
            throw std::length_error(Derived::TooLong);
        chars_[size_++] = c;
        return static_cast<Derived&>(*this);
    }
    Derived& Put(std::string_view text) {
        for (const char c : text)
            Put(c);
        return static_cast<Derived&>(*this);
    }

    std::size_t Size() const { return size_; }
    // The characters from `first` on, to fill in check digits.
    std::span<char> From(std::size_t first) { return {chars_.data() + first, size_ - first}; }
    std::string_view View() const { return {chars_.data(), size_}; }
    std::string Text() const { return std::string(View()); }

private:
    std::array<char, Capacity> chars_{};
    std::size_t size_ = 0;
};

} // namespace tavrinel
