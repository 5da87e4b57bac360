#pragma once

// A rendered row's values packed into one block of bytes, read in place.
// Long runs keep every row of a table this way and read two rows a record,
// so a row is small and a record reaches it in one step: the number of
// values in one byte, then each value as its length in one byte (or 255 and
// four bytes, for long ones) and its bytes.

#include <cassert>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel::engine {

inline void AppendPacked(std::string& packed, std::string_view value) {
    constexpr std::size_t Long = 255;
    if (value.size() < Long) {
        packed += static_cast<char>(value.size());
    } else {
        const auto size = static_cast<std::uint32_t>(value.size());
        packed += static_cast<char>(Long);
        packed.append(reinterpret_cast<const char*>(&size), sizeof size);
    }
    packed += value;
}

inline std::string PackValues(const std::vector<std::string>& values) {
    assert(values.size() < 256);
    std::string packed(1, static_cast<char>(values.size()));
    for (const std::string& value : values)
        AppendPacked(packed, value);
    return packed;
}

// Reads packed values one after the other, from the first.
class TPackedValues {
public:
    explicit TPackedValues(const char* data)
        : next_(data + 1), remaining_(static_cast<unsigned char>(*data)) {}

    std::string_view Next() {
        assert(remaining_ > 0 && "read past the last packed value of a row");
        --remaining_;
        std::size_t size = static_cast<unsigned char>(*next_++);
        if (size == 255) {
            std::uint32_t longSize;
            std::memcpy(&longSize, next_, sizeof longSize);
            next_ += sizeof longSize;
            size = longSize;
        }
        const std::string_view value(next_, size);
        next_ += size;
        return value;
    }

    void Skip(std::size_t values) {
        while (values-- > 0)
            Next();
    }

private:
    const char* next_;
    unsigned remaining_;
};

} // namespace tavrinel::engine
