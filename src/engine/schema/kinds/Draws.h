#pragma once

// Drawing numbers and writing them, as the kinds share them.

#include "engine/model/Calendar.h"
#include "engine/schema/Schema.h"
#include "generation/Random.h"

#include <cstdint>
#include <string>

namespace tavrinel::engine {

class TCell;

// In [0, 1), from 53 bits.
double Unit(Random& random);
// 1..n with P(k) close to 1/k: a Zipf law of exponent 1.
std::uint64_t ZipfRank(Random& random, std::uint64_t n);
// In [low, high], both ends in.
std::int64_t Drawn(Random& random, std::int64_t low, std::int64_t high, TDistribution distribution);
// The cell's number in its column's range: dealt out under unique: true, else drawn.
std::int64_t InRange(const TCell& cell);

} // namespace tavrinel::engine
