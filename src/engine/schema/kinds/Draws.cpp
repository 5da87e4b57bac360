/*
 * Random draws shared by the column kinds: Unit turns 64 random bits into a double in [0, 1), the
 * normal and Zipf draws build on it, Drawn maps one of four distributions onto a closed integer
 * range, and InRange uses a dealt-out unique value when there is one and a draw otherwise.
 */
#include "Draws.h"

#include "Kind.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tavrinel::engine {

namespace {

double StandardNormal(Random& random) {
    // 1 - Unit lies in (0, 1], so log never sees 0.
    const double u = 1.0 - Unit(random);
    const double v = Unit(random);
    return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
}

} // namespace

double Unit(Random& random) {
    // The top 53 bits times 2^-53 fit a double's mantissa exactly.
    return static_cast<double>(random.Next() >> 11) * 0x1.0p-53;
}

std::uint64_t ZipfRank(Random& random, std::uint64_t n) {
    // Flooring (n+1)^U gives k with probability ln((k+1)/k)/ln(n+1), close to 1/k; the clamp
    // covers rounding at the ends.
    const double rank = std::floor(std::exp(Unit(random) * std::log(double(n) + 1.0)));
    return std::clamp<std::uint64_t>(static_cast<std::uint64_t>(rank), 1, n);
}

std::int64_t Drawn(Random& random, std::int64_t low, std::int64_t high,
                   TDistribution distribution) {
    // When span is UINT64_MAX, span + 1 would wrap to 0, so the raw Next is used instead.
    const auto span = static_cast<std::uint64_t>(high - low);
    const auto clamped = [&](double value) {
        if (!(value >= double(low)))
            return low;
        if (!(value <= double(high)))
            return high;
        return static_cast<std::int64_t>(std::llround(value));
    };
    switch (distribution) {
    case TDistribution::Uniform:
        return low + static_cast<std::int64_t>(span == UINT64_MAX ? random.Next()
                                                                  : random.Below(span + 1));
    case TDistribution::Normal:
        // The standard deviation is a sixth of the span, so three of them reach either end; values
        // outside are clamped.
        return clamped(double(low) + double(span) / 2 + double(span) / 6 * StandardNormal(random));
    case TDistribution::Lognormal: {
        // Most values small, a long tail towards the top; the median a
        // twentieth of the range. Draws past the top are drawn again.
        const double median = std::max(1.0, double(span) / 20);
        for (int attempt = 0; attempt < 8; ++attempt) {
            const double value = median * std::exp(StandardNormal(random));
            if (value <= double(span))
                return clamped(double(low) + value);
        }
        return high;
    }
    case TDistribution::Zipf:
        return low + static_cast<std::int64_t>(ZipfRank(random, span + 1) - 1);
    }
    return low;
}

std::int64_t InRange(const TCell& cell) {
    const TSchemaColumn& column = cell.Column();
    if (const std::optional<std::uint64_t> value = cell.UniqueValue())
        return column.low + static_cast<std::int64_t>(*value);
    return Drawn(cell.Draws(), column.low, column.high, column.distribution);
}

} // namespace tavrinel::engine
