#include "OutputSink.h"

#include "engine/OutputFile.h"

namespace tavrinel::cli {

TOutputSink::TOutputSink(int descriptor, std::string name)
    : descriptor_(descriptor), name_(std::move(name)) {
    buffer_.reserve(FlushSize + 4096);
}

void TOutputSink::Flush() {
    engine::WriteAll(descriptor_, buffer_, name_);
    buffer_.clear();
}

} // namespace tavrinel::cli
