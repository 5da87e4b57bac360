#pragma once

#include "Plan.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace tavrinel::engine {

class TFormat;
class TRecordSource;

// Where the bytes of a run go: a file, a pipe, a database.
class TByteSink {
public:
    virtual ~TByteSink() = default;
    virtual void Write(std::string_view bytes) = 0;
};

struct TWriteSettings {
    // Threads that make records; the bytes are the same for every number.
    unsigned threads = 1;
    // Told the number of records written so far, after each block.
    std::function<void(std::uint64_t)> progress;
};

// Makes the records of `stretch` in blocks, on several threads when asked,
// and hands the blocks to `sink` in record order.
void WriteStretch(const TRecordSource& source, const TFormat& format, const TStretch& stretch,
                  const TWriteSettings& settings, TByteSink& sink);

} // namespace tavrinel::engine
