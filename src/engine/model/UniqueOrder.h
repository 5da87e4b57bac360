#pragma once

// A keyed pseudo-random permutation, for --unique and --unique-fields.

#include "RecordKey.h"

#include <cstdint>

namespace tavrinel::engine {

// A pseudo-random permutation of 0..size-1 keyed by a seed: a four-round
// Feistel network over the smallest even number of bits that holds `size`,
// walked again while it lands outside. Position i of the order is worked out
// on its own, so the i-th unique name needs no shuffle of the whole pool.
class TUniqueOrder {
public:
    TUniqueOrder(std::uint64_t size, std::uint64_t seed);
    // Another order of the same run, keyed by `stream` and `purpose` as well.
    TUniqueOrder(std::uint64_t size, std::uint64_t seed, TStream stream, std::uint64_t purpose);
    std::uint64_t Size() const { return size_; }
    std::uint64_t At(std::uint64_t position) const;

private:
    std::uint64_t Encrypt(std::uint64_t value) const;

    std::uint64_t size_;
    unsigned halfBits_ = 1;
    std::uint64_t keys_[4];
};

} // namespace tavrinel::engine
