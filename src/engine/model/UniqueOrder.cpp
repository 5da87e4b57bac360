/*
 * Gives each position of a run its own distinct value in 0..size-1 without storing a shuffled
 * pool. A Feistel network on two halves of halfBits_ bits each is a permutation of its whole
 * domain, and At walks it until the value lands below size_.
 */
#include "UniqueOrder.h"

#include "RecordKey.h"

namespace tavrinel::engine {

TUniqueOrder::TUniqueOrder(std::uint64_t size, std::uint64_t seed)
    : TUniqueOrder(size, seed, TStream::UniqueOrder, 0) {}

TUniqueOrder::TUniqueOrder(std::uint64_t size, std::uint64_t seed, TStream stream,
                           std::uint64_t purpose)
    : size_(size) {
    // Picks the smallest half-width whose square domain holds size: for size 10, 4 is too small
    // and 16 fits, so halfBits_ becomes 2.
    while (halfBits_ < 32 && (std::uint64_t(1) << (2 * halfBits_)) < size)
        ++halfBits_;
    for (std::uint64_t round = 0; round < 4; ++round)
        keys_[round] = RecordRandom(seed, stream, purpose * 4 + round).Next();
}

std::uint64_t TUniqueOrder::Encrypt(std::uint64_t value) const {
    const std::uint64_t mask = (std::uint64_t(1) << halfBits_) - 1;
    std::uint64_t left = value >> halfBits_;
    std::uint64_t right = value & mask;
    for (const std::uint64_t key : keys_) {
        Random round(key ^ right);
        // The round function is a generator seeded by key and right half, masked to the
        // half-width; swapping the halves after each round makes the network invertible and so a
        // permutation.
        const std::uint64_t next = left ^ (round.Next() & mask);
        left = right;
        right = next;
    }
    return (left << halfBits_) | right;
}

std::uint64_t TUniqueOrder::At(std::uint64_t position) const {
    // The domain is at most four times the size, so walks are short.
    std::uint64_t value = Encrypt(position);
    while (value >= size_)
        value = Encrypt(value);
    return value;
}

} // namespace tavrinel::engine
