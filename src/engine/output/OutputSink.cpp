/*
 * Pairs a TOutputFile with a buffered sink on its descriptor. Finish() flushes before committing,
 * so the file put in place holds every buffered byte; file_ is declared first, so its descriptor
 * exists when sink_ is built.
 */
#include "OutputSink.h"

namespace tavrinel::engine {

TOutputSink::TOutputSink(int descriptor, std::string name)
    : descriptor_(descriptor), name_(std::move(name)) {
    // Kept bytes stay under FlushSize and a buffered piece under DirectSize, so appending never
    // reallocates.
    buffer_.reserve(FlushSize + DirectSize);
}

void TOutputSink::Flush() {
    WriteNow(buffer_);
    buffer_.clear();
}

void TOutputSink::WriteNow(std::string_view bytes) {
    WriteAll(descriptor_, bytes, name_);
}

TOpenedOutput::TOpenedOutput(const std::string& path, const std::string& databasePath,
                             int standardOutput)
    : file_(path, databasePath),
      sink_(path.empty() ? standardOutput : file_.Descriptor(), file_.Name()) {
    PrepareForLargeWrites(path.empty() ? standardOutput : file_.Descriptor());
}

void TOpenedOutput::Finish() {
    sink_.Flush();
    file_.Commit();
}

} // namespace tavrinel::engine
