#pragma once

// Where the bytes of a run go: one large buffer handed to a descriptor in
// big writes, and the opened output (a file replaced only on success, a
// pipe, standard output) it writes to.

#include "OrderedWriter.h"
#include "OutputFile.h"

#include <string>
#include <string_view>

namespace tavrinel::engine {

// A failed write raises TOutputError naming `name`, or TReaderGone for a
// closed pipe.
class TOutputSink final : public TBlockSink {
public:
    TOutputSink(int descriptor, std::string name);

    // Small pieces gather in the buffer; a block goes out as it is.
    void Write(std::string_view bytes) override {
        if (bytes.size() >= DirectSize) {
            Flush();
            WriteNow(bytes);
            return;
        }
        buffer_.append(bytes);
        if (buffer_.size() >= FlushSize)
            Flush();
    }
    void Flush();

private:
    void WriteNow(std::string_view bytes);

    static constexpr std::size_t DirectSize = std::size_t(64) << 10;
    static constexpr std::size_t FlushSize = std::size_t(256) << 10;

    int descriptor_;
    std::string name_;
    std::string buffer_;
};

// The output named by `path` (empty: the descriptor `standardOutput`),
// never the database at `databasePath`. A file is replaced only by Finish(),
// once the whole run is written.
class TOpenedOutput {
public:
    TOpenedOutput(const std::string& path, const std::string& databasePath, int standardOutput);

    TOutputSink& Sink() { return sink_; }
    void Finish();

private:
    TOutputFile file_;
    TOutputSink sink_;
};

} // namespace tavrinel::engine
