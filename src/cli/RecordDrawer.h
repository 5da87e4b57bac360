#pragma once

#include "RowPools.h"
#include "generation/Random.h"

#include <cstdint>
#include <vector>

namespace tavrinel::cli {

// Draws each record's name row and address row, independently and uniformly
// among the loaded rows, from one seeded generator. With `unique`, no name
// line comes twice: rows are taken in a random order and rows whose line was
// already written are passed over.
class TRecordDrawer {
public:
    struct TDraw {
        std::size_t name = 0;
        std::size_t address = 0;
    };

    // With `unique`, raises a TRunError saying how many distinct name lines
    // exist when they are fewer than `count`.
    TRecordDrawer(const TNamePool& names, const TRowPool* addresses, std::uint64_t seed,
                  bool unique, std::uint64_t count);

    TDraw Next();

private:
    std::size_t NextUniqueName();

    Random random_;
    std::uint64_t nameRows_;
    std::uint64_t addressRows_;
    bool unique_;
    // For unique draws: the rows in the order drawn so far, the distinct line
    // of each row, and the lines already written.
    std::vector<std::uint32_t> order_;
    std::size_t ordered_ = 0;
    std::vector<std::uint32_t> lineOf_;
    std::vector<bool> lineUsed_;
};

} // namespace tavrinel::cli
