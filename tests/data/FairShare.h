#pragma once

#include <cmath>

namespace tavrinel::testing {

// How far the share of rows drawn for an entry may lie from its weight share
// `expected` (0 to 1) among `rows` rows: four standard deviations of a fair
// draw, and a tenth of the share for the redraws that keep rows distinct.
inline double FairShareTolerance(double expected, int rows) {
    return 4 * std::sqrt(expected * (1 - expected) / rows) + 0.1 * expected;
}

} // namespace tavrinel::testing
