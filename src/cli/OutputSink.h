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

    void Append(std::string_view bytes) {
        buffer_.append(bytes);
        if (buffer_.size() >= FlushSize)
            Flush();
    }
    void Flush();

private:
    static constexpr std::size_t FlushSize = std::size_t(1) << 20;

    int descriptor_;
    std::string name_;
    std::string buffer_;
};

} // namespace tavrinel::cli
