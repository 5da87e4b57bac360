#include "OutputSink.h"

#include "engine/RunError.h"

#include <cerrno>
#include <cstring>

namespace tavrinel::cli {

using engine::TRunError;

TOutputSink::TOutputSink(std::FILE* file, std::string name) : file_(file), name_(std::move(name)) {
    buffer_.reserve(FlushSize + 4096);
}

void TOutputSink::Flush() {
    WriteNow(buffer_);
    buffer_.clear();
}

void TOutputSink::WriteNow(std::string_view bytes) {
    errno = 0;
    const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), file_);
    const bool flushed = std::fflush(file_) == 0;
    if (written != bytes.size() || !flushed) {
        if (errno == EPIPE)
            throw TReaderGone{};
        throw TRunError("cannot write " + name_ + ": " + std::strerror(errno));
    }
}

} // namespace tavrinel::cli
