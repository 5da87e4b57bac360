#include "Progress.h"

namespace tavrinel::cli {

namespace {
// A run shorter than this shows nothing.
constexpr auto QuietStart = std::chrono::seconds(1);
constexpr auto Interval = std::chrono::milliseconds(250);
constexpr int LineWidth = 60;
} // namespace

TProgress::TProgress(std::FILE* terminal, bool enabled) : terminal_(terminal), enabled_(enabled) {}

TProgress::~TProgress() {
    if (shown_) {
        std::fprintf(terminal_, "\r%*s\r", LineWidth, "");
        std::fflush(terminal_);
    }
}

void TProgress::Show(std::uint64_t records) {
    const Clock::time_point now = Clock::now();
    if (now - start_ < QuietStart || now - lastShown_ < Interval)
        return;
    lastShown_ = now;
    shown_ = true;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    std::fprintf(terminal_, "\r%-*s", LineWidth, "");
    std::fprintf(terminal_, "\r%llu records written, %.0f records/s",
                 static_cast<unsigned long long>(records), static_cast<double>(records) / seconds);
    std::fflush(terminal_);
}

} // namespace tavrinel::cli
