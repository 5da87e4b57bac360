#include "cli/Progress.h"

#include "support/Fixtures.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <gtest/gtest.h>
#include <pty.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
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
    for (const auto& c : cases)
        EXPECT_EQ(cli::ProgressLine(c.written, c.total, c.perSecond), c.line);
}

// A run long enough to pass the first second several times over.
const std::vector<std::string> LongRun = {"--database", TAVRINEL_DATABASE_PATH,
                                          "--count",    "12000000",
                                          "--info",     "both",
                                          "--output",   "jsonl",
                                          "--threads",  "1",
                                          "-o",         "/dev/null"};

struct Finished {
    int status = -1;
    std::string err;
};

// Runs tavrinel-generate with standard error on `errFile`, or on a
// pseudo-terminal when it is -1.
Finished RunWithStandardError(std::vector<std::string> arguments, int errFile) {
    int terminal = -1;
    int side = errFile;
    if (errFile < 0 && ::openpty(&terminal, &side, nullptr, nullptr, nullptr) != 0)
        return {};
    std::vector<char*> argv{const_cast<char*>(TAVRINEL_GENERATE_PATH)};
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, side, STDERR_FILENO);
    pid_t child = -1;
    const int started = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    Finished finished;
    if (terminal >= 0) {
        ::close(side);
        // Read until the child's side closes: EIO on Linux.
        char chunk[4096];
        for (ssize_t read; (read = ::read(terminal, chunk, sizeof chunk)) != 0;) {
            if (read < 0 && errno == EINTR)
                continue;
            if (read < 0)
                break;
            finished.err.append(chunk, static_cast<std::size_t>(read));
        }
        ::close(terminal);
    }
    if (started == 0)
        waitpid(child, &finished.status, 0);
    return finished;
}

TEST(ProgressTest, ATerminalSeesTheLineRewrittenAndWipedALogOnlyWhenAsked) {
    const Finished terminal = RunWithStandardError(LongRun, -1);
    ASSERT_TRUE(WIFEXITED(terminal.status) && WEXITSTATUS(terminal.status) == 0) << terminal.err;
    EXPECT_NE(terminal.err.find("% · "), std::string::npos) << terminal.err;
    EXPECT_NE(terminal.err.find(" records/s · "), std::string::npos) << terminal.err;
    EXPECT_NE(terminal.err.find(" left"), std::string::npos) << terminal.err;
    EXPECT_EQ(terminal.err.find('\n'), std::string::npos) << terminal.err;
    // Wiped: the last thing written is a return over blanks.
    ASSERT_GE(terminal.err.size(), 2u);
    EXPECT_EQ(terminal.err.back(), '\r');
    EXPECT_EQ(terminal.err[terminal.err.size() - 2], ' ');

    tavrinel::testing::TemporaryWorkingDirectory directory;
    for (const bool asked : {false, true}) {
        QFile log(directory.filePath(QStringLiteral("log.txt")));
        ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Truncate));
        std::vector<std::string> arguments = LongRun;
        if (asked)
            arguments.push_back("--progress");
        const Finished logged = RunWithStandardError(arguments, log.handle());
        log.close();
        ASSERT_TRUE(WIFEXITED(logged.status) && WEXITSTATUS(logged.status) == 0);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const std::string written = log.readAll().toStdString();
        if (!asked) {
            EXPECT_EQ(written, "");
            continue;
        }
        EXPECT_NE(written.find(" records/s · "), std::string::npos) << written;
        EXPECT_EQ(written.find('\r'), std::string::npos) << written;
        EXPECT_EQ(written.back(), '\n');
    }
}

} // namespace
