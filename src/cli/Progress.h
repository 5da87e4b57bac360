#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace tavrinel::cli {

// A progress line on a terminal for long runs: records written and records
// per second, rewritten in place and wiped at the end. Silent when disabled.
class TProgress {
public:
    TProgress(std::FILE* terminal, bool enabled);
    ~TProgress();
    TProgress(const TProgress&) = delete;
    TProgress& operator=(const TProgress&) = delete;

    // Called after each block of records; shows at most four times a second.
    void Written(std::uint64_t records) {
        if (enabled_)
            Show(records);
    }

private:
    using Clock = std::chrono::steady_clock;

    void Show(std::uint64_t records);

    std::FILE* terminal_;
    bool enabled_;
    bool shown_ = false;
    Clock::time_point start_ = Clock::now();
    Clock::time_point lastShown_ = start_;
};

} // namespace tavrinel::cli
