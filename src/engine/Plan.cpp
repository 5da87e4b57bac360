#include "Plan.h"

namespace tavrinel::engine {

namespace {

// floor(part * count / parts) without overflow, for part <= parts < 2^32.
std::uint64_t Boundary(std::uint64_t count, std::uint64_t part, std::uint64_t parts) {
    return part * (count / parts) + part * (count % parts) / parts;
}

} // namespace

TStretch ShardOf(std::uint64_t count, std::uint64_t part, std::uint64_t parts) {
    return {Boundary(count, part - 1, parts), Boundary(count, part, parts), part == 1,
            part == parts};
}

} // namespace tavrinel::engine
