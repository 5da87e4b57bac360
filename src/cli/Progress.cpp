#include "Progress.h"

#include "engine/output/OutputFile.h"

#include <algorithm>
#include <cmath>

namespace tavrinel::cli {

namespace {

// A run shorter than this shows nothing.
constexpr auto QuietStart = std::chrono::seconds(1);
constexpr auto TerminalInterval = std::chrono::milliseconds(250);
constexpr auto LogInterval = std::chrono::seconds(1);
const char* const Dot = " \u00B7 ";
// How far a line's rate may stray from the one before and still count as
// steady.
constexpr double SteadyShare = 0.2;
constexpr int SteadyLinesForTimeLeft = 2;

std::string Formatted(const char* format, double value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// 850, 12 k, 6.2 M: two or three figures are enough to read at a glance.
std::string Rate(double perSecond) {
    if (perSecond >= 1e6)
        return Formatted(perSecond >= 1e8 ? "%.0f M" : "%.1f M", perSecond / 1e6);
    if (perSecond >= 1e3)
        return Formatted(perSecond >= 1e5 ? "%.0f k" : "%.1f k", perSecond / 1e3);
    return Formatted("%.0f", perSecond);
}

std::string TimeLeft(double seconds) {
    const auto whole = static_cast<std::uint64_t>(std::ceil(seconds));
    if (whole < 60)
        return std::to_string(whole) + " s";
    if (whole < 3600)
        return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
    return std::to_string(whole / 3600) + " h " + std::to_string(whole % 3600 / 60) + " min";
}

// 2.4 s, 17.6 s, 3 min 5 s.
std::string Duration(double seconds) {
    return seconds < 60 ? Formatted("%.1f s", seconds) : TimeLeft(seconds);
}

// The middle dot is one column in two bytes.
std::size_t Columns(const std::string& line) {
    return line.size() - static_cast<std::size_t>(std::count(line.begin(), line.end(), '\xB7'));
}

} // namespace

std::string ProgressLine(std::uint64_t written, std::uint64_t total, double perSecond,
                         bool settled) {
    const std::uint64_t percent =
        total == 0 ? 100
                   : static_cast<std::uint64_t>(static_cast<double>(written) * 100.0 /
                                                static_cast<double>(total));
    std::string line = std::to_string(std::min<std::uint64_t>(percent, 100)) + "%";
    if (perSecond <= 0)
        return line;
    line += Dot + Rate(perSecond) + " records/s";
    if (written < total && settled)
        line += Dot + TimeLeft(static_cast<double>(total - written) / perSecond) + " left";
    return line;
}

std::string FinalLine(std::uint64_t records, double seconds) {
    return std::to_string(records) + " records in " + Duration(seconds) +
           (seconds > 0 ? Dot + Rate(static_cast<double>(records) / seconds) + " records/s" : "");
}

TProgress::TProgress(std::FILE* stream, TShown shown, std::uint64_t total, std::string label,
                     std::string finishing)
    : stream_(stream), shown_(shown), total_(total),
      label_(label.empty() ? "" : std::move(label) + ": "), finishing_(std::move(finishing)) {}

TProgress::~TProgress() {
    if (shownWidth_ > 0) {
        engine::WriteOnStop(-1, {});
        std::fprintf(stream_, "\r%*s\r", static_cast<int>(shownWidth_), "");
        std::fflush(stream_);
    }
}

void TProgress::Done() {
    if (shown_ != TShown::AsLog || !anyShown_)
        return;
    const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
    Put(label_ + FinalLine(total_, seconds));
}

void TProgress::Put(const std::string& line) {
    anyShown_ = true;
    if (shown_ == TShown::AsLog) {
        std::fprintf(stream_, "%s\n", line.c_str());
    } else {
        // Spaces cover what a longer line before left.
        const std::size_t width = Columns(line);
        std::fprintf(stream_, "\r%s%*s", line.c_str(),
                     static_cast<int>(shownWidth_ > width ? shownWidth_ - width : 0), "");
        if (width > shownWidth_) {
            shownWidth_ = width;
            engine::WriteOnStop(fileno(stream_), "\r" + std::string(width, ' ') + "\r");
        }
    }
    std::fflush(stream_);
}

void TProgress::Show(std::uint64_t records) {
    const Clock::time_point now = Clock::now();
    if (!sampled_) {
        sampled_ = true;
        sampledAt_ = now;
        sampledRecords_ = records;
    }
    // Once every record is made, the line says what the run still does
    // (the last bytes written, the file synced) rather than freeze.
    if (records >= total_) {
        if (anyShown_ && !finishingShown_ && !finishing_.empty()) {
            finishingShown_ = true;
            Put(label_ + ProgressLine(records, total_, 0) + Dot + finishing_);
        }
        return;
    }
    const auto interval = shown_ == TShown::OnTerminal ? Clock::duration(TerminalInterval)
                                                       : Clock::duration(LogInterval);
    if (now - start_ < QuietStart || now - lastShown_ < interval)
        return;
    lastShown_ = now;
    const double seconds = std::chrono::duration<double>(now - sampledAt_).count();
    if (seconds > 0) {
        const double lately = static_cast<double>(records - sampledRecords_) / seconds;
        // Steadiness is judged on the shown rate, not on one interval's: a
        // busy machine or a pipe that drains in bursts makes single
        // intervals stray far from each other while the run's pace holds.
        const double previous = perSecond_;
        perSecond_ = previous > 0 ? (previous + lately) / 2 : lately;
        const bool steady =
            previous > 0 && std::abs(perSecond_ - previous) <= SteadyShare * previous;
        steadyLines_ = steady ? steadyLines_ + 1 : 0;
    }
    sampledAt_ = now;
    sampledRecords_ = records;
    Put(label_ + ProgressLine(records, total_, perSecond_, steadyLines_ >= SteadyLinesForTimeLeft));
}

} // namespace tavrinel::cli
