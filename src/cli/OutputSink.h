#pragma once

#include <string>
#include <string_view>

namespace tavrinel::cli {

// Collects output in one large buffer and hands it to the descriptor in big
// writes. A failed write raises engine::TOutputError naming `name`, or
// engine::TReaderGone for a closed pipe.
class TOutputSink {
public:
    TOutputSink(int descriptor, std::string name);

    // Small pieces gather in the buffer; a large one goes out as it is.
    void Write(std::string_view bytes) {
        if (bytes.size() >= FlushSize) {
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

    static constexpr std::size_t FlushSize = std::size_t(1) << 20;

    int descriptor_;
    std::string name_;
    std::string buffer_;
};

} // namespace tavrinel::cli
