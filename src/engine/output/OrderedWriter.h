#pragma once

// The ordered writer: makes a stretch of records in blocks, on several
// threads when asked, and hands the blocks on in record order.

#include "engine/model/Block.h"
#include "engine/model/Plan.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel::engine {

// Where the blocks of a run go: a file, a pipe, a database.
class TBlockSink {
public:
    virtual ~TBlockSink() = default;
    // The run's own bytes before and after its records.
    virtual void Write(std::string_view bytes) = 0;
    virtual void Write(const TBlock& block) { Write(std::string_view(block.bytes)); }
};

struct TWriteSettings {
    // Threads that make records, at most 64; the bytes are the same for
    // every number.
    unsigned threads = 1;
    // Told the number of records written so far, after each block.
    std::function<void(std::uint64_t)> progress;
};

// Makes records [first, last) into `block`; called from several threads at
// once, each with its own block.
using TBlockMaker = std::function<void(TBlock& block, std::uint64_t first, std::uint64_t last)>;

// Makes the records of `stretch` with `make`, on the settings' threads, and
// hands them to `sink` in record order; the run's head and tail are the caller's.
void WriteBlocks(const TBlockMaker& make, const TStretch& stretch, const TWriteSettings& settings,
                 TBlockSink& sink);

} // namespace tavrinel::engine
