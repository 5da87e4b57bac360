/*
 * Checks the generator's progress output. First it tests the formatting functions
 * cli::ProgressLine and cli::FinalLine against fixed cases, then it runs the tavrinel-generate
 * binary end to end. RunPaced spawns the binary with standard output on a pipe that it drains at a
 * fixed slow pace, so each run lasts seconds. Standard error goes either to a pseudo-terminal
 * whose bytes it collects, or to a file the caller opened. Shown and ExpectWiped then read the
 * terminal bytes as successive rewritten lines and check that the last write clears the line.
 */
#include "cli/Progress.h"

#include "support/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace tavrinel;

namespace {

TEST(ProgressTest, LineGivesHowFarHowFastAndHowLong) {
    const struct {
        std::uint64_t written;
        std::uint64_t total;
        double perSecond;
        const char* line;
    } cases[] = {
        {6'200'000, 15'000'000, 6.2e6, "41% · 6.2 M records/s · 2 s left"},
        {500, 1000, 500, "50% · 500 records/s · 1 s left"},
        {12'000, 1'000'000, 12'000, "1% · 12.0 k records/s · 1 min 23 s left"},
        {250'000'000, 1'000'000'000'000, 250e6, "0% · 250 M records/s · 1 h 6 min left"},
        {3'000'000, 3'000'000, 1.5e6, "100% · 1.5 M records/s"},
        {1024, 10, 0, "100%"},
        {0, 10, 0, "0%"},
    };
    // Worked cases: 6.2 of 15 million is 41.3%, shown as 41%, and the 8.8 million left at 6.2
    // million a second take 1.42 s, shown as 2 s. Likewise 988,000 left at 12,000 a second is 82.3
    // s, shown as 1 min 23 s, so leftover seconds round up. From an hour up the seconds drop, so
    // 3,999 s reads 1 h 6 min. Written beyond the total caps at 100%, and a rate of 0 shows
    // neither rate nor time.
    for (const auto& c : cases)
        EXPECT_EQ(cli::ProgressLine(c.written, c.total, c.perSecond), c.line);
}

TEST(ProgressTest, ALogEndsWithRecordsTimeAndRate) {
    // The rate uses the exact 3.24 s: 12 million over 3.24 s is 3.70 million a second, while over
    // the shown 3.2 s it would be 3.75 million. 125 s reads as 2 min 5 s.
    EXPECT_EQ(cli::FinalLine(12'000'000, 3.24), "12000000 records in 3.2 s · 3.7 M records/s");
    EXPECT_EQ(cli::FinalLine(500, 125), "500 records in 2 min 5 s · 4 records/s");
}

TEST(ProgressTest, NoTimeLeftUntilTheRateHasSettled) {
    // The fourth argument says whether the rate has settled, and only a settled rate shows time
    // left: 900 remaining at 50 a second is 18 s.
    EXPECT_EQ(cli::ProgressLine(100, 1000, 50, false), "10% · 50 records/s");
    EXPECT_EQ(cli::ProgressLine(100, 1000, 50, true), "10% · 50 records/s · 18 s left");
}

// Slow by construction rather than long: the records go to a pipe the test
// reads at this pace, so a small run lasts a few seconds on any machine.
constexpr std::size_t ReadBytes = 32 << 10;
// 32 KiB every 16 ms is at most about 2 MB a second (32,768 × 62.5 = 2,048,000 bytes), since a
// read may return less.
constexpr auto ReadEvery = std::chrono::milliseconds(16);

// About 6 MB of JSON Lines: three seconds at two megabytes a second.
std::vector<std::string> PacedRun(std::uint64_t count) {
    return {"--database", TAVRINEL_DATABASE_PATH,
            "--count",    std::to_string(count),
            "--info",     "both",
            "--output",   "jsonl",
            "--seed",     "1"};
}

struct Finished {
    // Stays -1 unless waitpid fills it, which happens only after a successful spawn.
    int status = -1;
    std::string err;
};

// Runs tavrinel-generate with its standard output read slowly and its
// standard error on `errFile`, or on a pseudo-terminal when it is -1, which
// `interrupt` may answer with SIGINT once a progress line shows.
Finished RunPaced(std::vector<std::string> arguments, int errFile, bool interrupt = false) {
    int terminal = -1;
    int side = errFile;
    // openpty puts the parent's end in terminal and the child's end in side; when errFile names a
    // file, side is that file and no terminal is made.
    if (errFile < 0 && ::openpty(&terminal, &side, nullptr, nullptr, nullptr) != 0)
        return {};
    int out[2];
    if (::pipe(out) != 0)
        return {};
    std::vector<char*> argv{const_cast<char*>(TAVRINEL_GENERATE_PATH)};
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, side, STDERR_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    pid_t child = -1;
    const int started = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (terminal >= 0)
        ::close(side);
    Finished finished;
    bool interrupted = false;
    std::vector<char> chunk(ReadBytes);
    // Until both the records and the terminal end: EOF, or EIO on Linux.
    for (bool outOpen = true, errOpen = terminal >= 0; outOpen || errOpen;) {
        if (errOpen) {
            pollfd ready{terminal, POLLIN, 0};
            // A zero timeout drains whatever the terminal holds without blocking. EINTR retries
            // the read, and zero or any other failure ends the terminal side.
            while (::poll(&ready, 1, 0) > 0) {
                const ssize_t read = ::read(terminal, chunk.data(), chunk.size());
                if (read <= 0 && !(read < 0 && errno == EINTR)) {
                    errOpen = false;
                    break;
                }
                if (read > 0)
                    finished.err.append(chunk.data(), static_cast<std::size_t>(read));
            }
            // SIGINT goes only once, after a percent sign shows that a progress line has been
            // drawn.
            if (interrupt && !interrupted && finished.err.find('%') != std::string::npos) {
                interrupted = true;
                ::kill(child, SIGINT);
            }
        }
        if (outOpen) {
            // This read blocks until the child writes or closes; together with the sleep, it sets
            // how fast records can leave the child.
            const ssize_t read = ::read(out[0], chunk.data(), chunk.size());
            outOpen = read > 0 || (read < 0 && errno == EINTR);
        }
        std::this_thread::sleep_for(ReadEvery);
    }
    ::close(out[0]);
    if (terminal >= 0)
        ::close(terminal);
    if (started == 0)
        waitpid(child, &finished.status, 0);
    return finished;
}

// The lines a terminal was shown, each rewritten over the one before.
std::vector<std::string> Shown(const std::string& err) {
    std::vector<std::string> lines;
    // Splitting on carriage returns and trimming drops the blank line that a wipe leaves, so only
    // lines with text remain.
    for (const QString& line : QString::fromStdString(err).split(QLatin1Char('\r')))
        if (!line.trimmed().isEmpty())
            lines.push_back(line.trimmed().toStdString());
    return lines;
}

// Wiped: the last thing written is a return over blanks.
void ExpectWiped(const std::string& err) {
    ASSERT_GE(err.size(), 2u) << err;
    EXPECT_EQ(err.back(), '\r') << err;
    EXPECT_EQ(err[err.size() - 2], ' ') << err;
}

TEST(ProgressTest, ATerminalSeesNoGuessAtTheStartWhatTheEndDoesAndTheLineWiped) {
    const Finished run = RunPaced(PacedRun(24'000), -1);
    ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.err;
    // On a terminal every line overwrites the one before, so no newline may appear anywhere.
    EXPECT_EQ(run.err.find('\n'), std::string::npos) << run.err;
    const std::vector<std::string> lines = Shown(run.err);
    ASSERT_GE(lines.size(), 3u) << run.err;
    // The first line guesses no time: the rate has not settled.
    EXPECT_EQ(lines.front().find(" left"), std::string::npos) << run.err;
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find(" records/s · ") != std::string::npos && line.ends_with(" left");
    })) << run.err;
    // Once every record is made, the line says so while the rest goes out.
    EXPECT_EQ(lines.back(), "100% · writing the last records") << run.err;
    ExpectWiped(run.err);
}

TEST(ProgressTest, SigintWipesTheLine) {
    // A million records keep the run going long enough to interrupt it. The child must end by
    // SIGINT itself, not by an exit status, and still clear its line.
    const Finished run = RunPaced(PacedRun(1'000'000), -1, true);
    ASSERT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGINT) << run.err;
    EXPECT_NE(run.err.find('%'), std::string::npos) << run.err;
    ExpectWiped(run.err);
}

TEST(ProgressTest, ALogShowsLinesOnlyWhenAskedAndEndsWithRecordsTimeAndRate) {
    tavrinel::testing::TemporaryWorkingDirectory directory;
    for (const bool asked : {false, true}) {
        QFile log(directory.filePath(QStringLiteral("log.txt")));
        // Truncate empties the log from the previous pass; the child writes through the descriptor
        // that handle() returns.
        ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Truncate));
        std::vector<std::string> arguments = PacedRun(24'000);
        if (asked)
            arguments.push_back("--progress");
        const Finished logged = RunPaced(arguments, log.handle());
        log.close();
        ASSERT_TRUE(WIFEXITED(logged.status) && WEXITSTATUS(logged.status) == 0);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const std::string written = log.readAll().toStdString();
        if (!asked) {
            // Without --progress nothing goes to a log at all, not even the final line.
            EXPECT_EQ(written, "");
            continue;
        }
        EXPECT_NE(written.find(" records/s"), std::string::npos) << written;
        // In a log each line ends with a newline, never a return; the last line gives the count,
        // and the one before says every record is made.
        EXPECT_EQ(written.find('\r'), std::string::npos) << written;
        const QStringList lines = QString::fromStdString(written).trimmed().split('\n');
        ASSERT_GE(lines.size(), 2) << written;
        EXPECT_EQ(lines.at(lines.size() - 2).toStdString(), "100% · writing the last records");
        EXPECT_TRUE(lines.back().startsWith(QStringLiteral("24000 records in ")) &&
                    lines.back().endsWith(QStringLiteral(" records/s")))
            << written;
    }
}

} // namespace
