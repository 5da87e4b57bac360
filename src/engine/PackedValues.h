#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel::engine {

// A row's values in one allocation: their count, where each ends, then the
// bytes. The whole table stays in memory for long runs, so each row is kept
// as small as it can be.
class TPackedValues {
public:
    explicit TPackedValues(const std::vector<std::string>& values) {
        const std::uint32_t count = static_cast<std::uint32_t>(values.size());
        std::size_t bytes = 0;
        for (const std::string& value : values)
            bytes += value.size();
        data_.resize(sizeof(std::uint32_t) * (count + 1) + bytes);
        Put(0, count);
        std::uint32_t end = 0;
        char* text = data_.data() + sizeof(std::uint32_t) * (count + 1);
        for (std::uint32_t i = 0; i < count; ++i) {
            std::memcpy(text + end, values[i].data(), values[i].size());
            end += static_cast<std::uint32_t>(values[i].size());
            Put(i + 1, end);
        }
    }

    std::string_view operator[](std::size_t index) const {
        const std::uint32_t count = Get(0);
        const char* text = data_.data() + sizeof(std::uint32_t) * (count + 1);
        const std::uint32_t begin = index == 0 ? 0 : Get(index);
        return {text + begin, Get(index + 1) - begin};
    }

private:
    void Put(std::size_t slot, std::uint32_t value) {
        std::memcpy(data_.data() + slot * sizeof value, &value, sizeof value);
    }
    std::uint32_t Get(std::size_t slot) const {
        std::uint32_t value;
        std::memcpy(&value, data_.data() + slot * sizeof value, sizeof value);
        return value;
    }

    std::string data_;
};

} // namespace tavrinel::engine
