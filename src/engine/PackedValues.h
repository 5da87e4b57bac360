#pragma once

// A rendered row's values packed into one block of bytes, read in place.

#include <cassert>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel::engine {

// A row's values in one stretch of bytes: their count, where each ends, then
// the bytes. Long runs keep whole tables of them and read two rows a record,
// so a row is one allocation-free block that a record reaches in one step.
inline std::string PackValues(const std::vector<std::string>& values) {
    const auto count = static_cast<std::uint32_t>(values.size());
    std::string packed(sizeof count * (count + 1), '\0');
    std::memcpy(packed.data(), &count, sizeof count);
    std::uint32_t end = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        end += static_cast<std::uint32_t>(values[i].size());
        std::memcpy(packed.data() + sizeof end * (i + 1), &end, sizeof end);
    }
    for (const std::string& value : values)
        packed += value;
    return packed;
}

// Reads the values of packed bytes in place.
class TPackedValues {
public:
    explicit TPackedValues(const char* data) : data_(data) {}

    std::string_view operator[](std::size_t index) const {
        const std::uint32_t count = Get(0);
        assert(index < count && "a packed row has no value at this index");
        const char* text = data_ + sizeof(std::uint32_t) * (count + 1);
        const std::uint32_t begin = index == 0 ? 0 : Get(index);
        return {text + begin, Get(index + 1) - begin};
    }

private:
    std::uint32_t Get(std::size_t slot) const {
        std::uint32_t value;
        std::memcpy(&value, data_ + slot * sizeof value, sizeof value);
        return value;
    }

    const char* data_;
};

} // namespace tavrinel::engine
