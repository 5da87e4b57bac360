#include "OutputSink.h"

#include "engine/OutputFile.h"

namespace tavrinel::cli {

TOutputSink::TOutputSink(int descriptor, std::string name)
    : descriptor_(descriptor), name_(std::move(name)) {
    buffer_.reserve(FlushSize + 4096);
}

void TOutputSink::Flush() {
    WriteNow(buffer_);
    buffer_.clear();
}

void TOutputSink::WriteNow(std::string_view bytes) {
    engine::WriteAll(descriptor_, bytes, name_);
}

} // namespace tavrinel::cli
