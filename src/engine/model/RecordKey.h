#pragma once

// The keys of record draws: one small generator per record and purpose.

#include "generation/Random.h"

#include <cstdint>

namespace tavrinel::engine {

// What a draw is for. Each has its own stream, so asking for one more field
// never moves the draws of another.
enum class TStream : std::uint64_t {
    NameRow = 1,
    AddressRow,
    LineRow,
    Username,
    Domain,
    Birthdate,
    NationalId,
    BankAccount,
    UniqueOrder,
    UniqueField,
};

// The generator for one draw of record `index` of a run with `seed`: a
// function of the three alone, so any record can be made on its own, on any
// thread, in any order.
inline Random RecordRandom(std::uint64_t seed, TStream stream, std::uint64_t index) {
    const auto mix = [](std::uint64_t z) {
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    };
    const std::uint64_t key =
        mix(seed ^ mix(static_cast<std::uint64_t>(stream) * 0x9e3779b97f4a7c15ULL + mix(index)));
    return Random(key);
}

} // namespace tavrinel::engine
