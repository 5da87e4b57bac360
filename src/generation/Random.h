#pragma once

#include <QString>
#include <cstdint>

namespace tavrinel {

// A small deterministic generator (SplitMix64), so that the same sources give
// the same database, and a seed the same records, on every platform and
// standard library.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    // Seeded from a fixed number and `stream`, so that each category's or
    // country's rows do not depend on the others.
    static Random ForStream(const QString& stream) {
        std::uint64_t hash = 0xcbf29ce484222325ULL; // FNV-1a
        for (const QChar c : stream) {
            hash ^= c.unicode();
            hash *= 0x100000001b3ULL;
        }
        return Random(hash ^ 0x74617672696e656cULL);
    }

    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    // Uniform in [0, bound), without modulo bias.
    std::uint64_t Below(std::uint64_t bound) {
        const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
        std::uint64_t value;
        do {
            value = Next();
        } while (value >= limit);
        return value % bound;
    }

private:
    std::uint64_t state_;
};

} // namespace tavrinel
