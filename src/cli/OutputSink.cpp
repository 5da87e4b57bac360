#include "OutputSink.h"

#include "RunError.h"

#include <cerrno>
#include <cstring>

namespace tavrinel::cli {

TOutputSink::TOutputSink(std::FILE* file, std::string name) : file_(file), name_(std::move(name)) {
    buffer_.reserve(FlushSize + 4096);
}

void TOutputSink::Flush() {
    errno = 0;
    const std::size_t written = std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
    const bool flushed = std::fflush(file_) == 0;
    if (written != buffer_.size() || !flushed) {
        if (errno == EPIPE)
            throw TReaderGone{};
        throw TRunError("cannot write " + name_ + ": " + std::strerror(errno));
    }
    buffer_.clear();
}

} // namespace tavrinel::cli
