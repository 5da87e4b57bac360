#pragma once

// Records or rows made in a row, as bytes: what the sources make and the
// writer hands on in order.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel::engine {

// For formats and sources that hand on values alone, `ends` holds where each
// value ends, value after value, and `nulls` whether it is null (empty when
// none of the block's values can be).
struct TBlock {
    std::string bytes;
    std::vector<std::uint32_t> ends;
    std::vector<bool> nulls;

    void Clear() {
        bytes.clear();
        ends.clear();
        nulls.clear();
    }
    std::string_view Value(std::size_t at) const {
        const std::size_t begin = at == 0 ? 0 : ends[at - 1];
        return std::string_view(bytes).substr(begin, ends[at] - begin);
    }
    bool IsNull(std::size_t at) const { return at < nulls.size() && nulls[at]; }
};

} // namespace tavrinel::engine
