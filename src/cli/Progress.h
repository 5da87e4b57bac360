#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace tavrinel::cli {

// "41% · 6.2 M records/s · 3 s left": how far a run of `total` records is
// after `written` of them, going at `perSecond`; the time left only once
// the rate has `settled`.
std::string ProgressLine(std::uint64_t written, std::uint64_t total, double perSecond,
                         bool settled = true);
// "12000000 records in 3.2 s · 3.7 M records/s": a run's last line in a log.
std::string FinalLine(std::uint64_t records, double seconds);

// The progress of a long run on standard error. On a terminal the line is
// rewritten in place and wiped at the end, and by SIGINT and SIGTERM; in a
// log (--progress) it is a line a second and a last line at the end. Runs
// shorter than a second show nothing.
class TProgress {
public:
    enum class TShown { Never, OnTerminal, AsLog };

    // `label` goes before the line ("orders: 41% · …"), for runs of several
    // tables; `finishing` says what the run does once every record is made
    // ("saving people.csv").
    TProgress(std::FILE* stream, TShown shown, std::uint64_t total, std::string label = {},
              std::string finishing = {});
    ~TProgress();
    TProgress(const TProgress&) = delete;
    TProgress& operator=(const TProgress&) = delete;

    // Called after each block of records with the records written so far.
    void Written(std::uint64_t records) {
        if (shown_ != TShown::Never)
            Show(records);
    }
    // Every record is written and the output complete.
    void Done();

private:
    using Clock = std::chrono::steady_clock;

    void Show(std::uint64_t records);
    void Put(const std::string& line);

    std::FILE* stream_;
    TShown shown_;
    std::uint64_t total_;
    std::string label_;
    std::string finishing_;
    // Columns of the line on the terminal, to wipe.
    std::size_t shownWidth_ = 0;
    bool anyShown_ = false;
    bool finishingShown_ = false;
    Clock::time_point start_ = Clock::now();
    Clock::time_point lastShown_ = start_;
    // The speed is that of the last few lines, from the first block on: the
    // start of a run, which reads the database and renders each row the
    // first time, would make the time left far too long for the rest. The
    // time left shows only once two lines in a row agree with the line
    // before on the rate.
    bool sampled_ = false;
    Clock::time_point sampledAt_;
    std::uint64_t sampledRecords_ = 0;
    double perSecond_ = 0;
    // How many lines in a row showed a rate within a share of the one before.
    int steadyLines_ = 0;
};

} // namespace tavrinel::cli
