#include "engine/output/OutputFile.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace tavrinel::engine;

namespace {

std::string ReadBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Bytes that differ from every output the tests write.
std::string OldContents(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + i * 7 % 26);
    return bytes;
}

bool DefaultStopHandlers() {
    for (int signal : {SIGINT, SIGTERM}) {
        struct sigaction action;
        sigaction(signal, nullptr, &action);
        if (action.sa_handler != SIG_DFL)
            return false;
    }
    return true;
}

// Runs `body` in a forked child whose exit status is what `body` returns.
pid_t Spawn(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        int status = 99;
        try {
            status = body();
        } catch (...) {
        }
        _exit(status);
    }
    return child;
}

// The child's wait status; a child that outlives `limit` is killed and fails the test.
int WaitFor(pid_t child, std::chrono::seconds limit = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ADD_FAILURE() << "the child process did not finish in time";
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status;
}

class OutputFileTest : public ::testing::Test {
protected:
    OutputFileTest() {
        // Whatever the test runner ignores, the handlers are checked against the defaults.
        for (int signal : {SIGINT, SIGTERM})
            previousHandlers_.push_back(std::signal(signal, SIG_DFL));
        std::string pattern = (fs::temp_directory_path() / "tavrinel-output-XXXXXX").string();
        folder_ = mkdtemp(pattern.data());
        database_ = folder_ / "names.sqlite";
        WriteBytes(database_, OldContents(100000));
    }
    ~OutputFileTest() override {
        fs::remove_all(folder_);
        std::signal(SIGINT, previousHandlers_[0]);
        std::signal(SIGTERM, previousHandlers_[1]);
    }

    // Temporary files of ours left in the folder.
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> found;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
            if (entry.path().filename().string().find(".tavrinel-") != std::string::npos)
                found.push_back(entry.path().filename().string());
        }
        return found;
    }

    std::string Path(const char* name) const { return (folder_ / name).string(); }

    std::vector<void (*)(int)> previousHandlers_;
    fs::path folder_;
    fs::path database_;
};

TEST_F(OutputFileTest, TheProtectedFileIsRefusedByAnySpelling) {
    fs::create_directory(folder_ / "sub");
    fs::create_symlink(database_, folder_ / "link.sqlite");
    fs::create_symlink("link.sqlite", folder_ / "link-to-link.sqlite");
    fs::create_hard_link(database_, folder_ / "hard.sqlite");
    const std::string spellings[] = {
        database_.string(),  Path("./names.sqlite"),      Path("sub/../names.sqlite"),
        Path("link.sqlite"), Path("link-to-link.sqlite"), Path("hard.sqlite"),
    };
    const std::string before = ReadBytes(database_);
    for (const std::string& spelling : spellings) {
        for (bool startFromCopy : {false, true}) {
            try {
                TOutputFile output(spelling, database_.string(), startFromCopy);
                ADD_FAILURE() << spelling << " was accepted";
            } catch (const TOutputRefused& refusal) {
                EXPECT_EQ(std::string(refusal.what()),
                          "-o \"" + spelling +
                              "\" is the names database being read; choose another file");
            }
        }
        // The protected side may be spelt differently too.
        EXPECT_THROW(TOutputFile(database_.string(), spelling), TOutputRefused);
    }
    EXPECT_EQ(ReadBytes(database_), before);
    EXPECT_TRUE(fs::is_symlink(folder_ / "link.sqlite"));
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

TEST_F(OutputFileTest, StandardOutputOpenOnTheProtectedFileIsRefused) {
    const pid_t child = Spawn([this] {
        const int database = open(database_.c_str(), O_WRONLY | O_APPEND);
        if (database < 0 || dup2(database, STDOUT_FILENO) < 0)
            return 3;
        try {
            TOutputFile output("", database_.string());
        } catch (const TOutputRefused& refusal) {
            return std::string(refusal.what()).starts_with("standard output is the names") ? 0 : 2;
        }
        return 1;
    });
    EXPECT_EQ(WaitFor(child), 0);
}

TEST_F(OutputFileTest, CommitReplacesTheFileAndKeepsItsPermissions) {
    const mode_t umaskBefore = umask(022);
    const std::string target = Path("out.txt");
    WriteBytes(target, OldContents(5000));
    fs::permissions(target, fs::perms(0640));
    fs::create_symlink("out.txt", folder_ / "out-link.txt");

    const struct {
        std::string path;
        bool startFromCopy;
        std::string expected;
        fs::perms permissions;
    } cases[] = {
        {target, false, "new records\n", fs::perms(0640)},
        {target, true, "new records\nnew records\n", fs::perms(0640)},
        // Through the link: the link stays, the file it names is replaced.
        {Path("out-link.txt"), false, "new records\n", fs::perms(0640)},
        {Path("fresh.txt"), false, "new records\n", fs::perms(0644)},
    };
    for (const auto& c : cases) {
        const std::string before = ReadBytes(c.path);
        {
            TOutputFile output(c.path, database_.string(), c.startFromCopy);
            EXPECT_NE(output.WritePath(), c.path);
            EXPECT_EQ(fs::path(output.WritePath()).parent_path(), folder_);
            EXPECT_EQ(output.Name(), c.path);
            EXPECT_FALSE(DefaultStopHandlers());
            WriteAll(output.Descriptor(), "new records\n", output.Name());
            EXPECT_EQ(ReadBytes(c.path), before) << "replaced before Commit()";
            output.Commit();
        }
        EXPECT_EQ(ReadBytes(c.path), c.expected) << c.path;
        EXPECT_EQ(fs::status(c.path).permissions(), c.permissions) << c.path;
        EXPECT_TRUE(DefaultStopHandlers());
        EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    }
    EXPECT_TRUE(fs::is_symlink(folder_ / "out-link.txt"));
    umask(umaskBefore);
}

TEST_F(OutputFileTest, WithoutCommitThePreviousFileStays) {
    const std::string target = Path("out.txt");
    WriteBytes(target, OldContents(5000));
    for (bool startFromCopy : {false, true}) {
        {
            TOutputFile output(target, database_.string(), startFromCopy);
            WriteAll(output.Descriptor(), "half a run", output.Name());
        }
        EXPECT_EQ(ReadBytes(target), OldContents(5000));
    }
    { TOutputFile neverWritten(Path("fresh.txt"), database_.string()); }
    EXPECT_FALSE(fs::exists(Path("fresh.txt")));
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    EXPECT_TRUE(DefaultStopHandlers());
}

TEST_F(OutputFileTest, AFullDiskLeavesThePreviousFileAndNoTemporaryFile) {
    // A file size limit fails writes with EFBIG, as a full disk fails them with ENOSPC.
    const std::string target = Path("out.txt");
    WriteBytes(target, OldContents(100000));
    // Copying the old file already passes the limit.
    for (bool startFromCopy : {false, true}) {
        const pid_t child = Spawn([&] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{65536, 65536};
            setrlimit(RLIMIT_FSIZE, &limit);
            try {
                TOutputFile output(target, database_.string(), startFromCopy);
                WriteAll(output.Descriptor(), std::string(1 << 20, 'x'), output.Name());
                output.Commit();
            } catch (const TOutputError& error) {
                return std::string(error.what()) == "cannot write " + target + ": File too large"
                           ? 0
                           : 2;
            }
            return 1;
        });
        EXPECT_EQ(WaitFor(child), 0) << "startFromCopy " << startFromCopy;
        EXPECT_EQ(ReadBytes(target), OldContents(100000));
        EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    }
}

TEST_F(OutputFileTest, AStopSignalMidRunRemovesTheTemporaryFileAndEndsTheProcess) {
    const std::string target = Path("out.txt");
    WriteBytes(target, OldContents(100000));
    for (int signal : {SIGTERM, SIGINT}) {
        const pid_t child = Spawn([&] {
            // Background jobs may start with SIGINT ignored.
            std::signal(signal, SIG_DFL);
            TOutputFile output(target, database_.string());
            const std::string block(65536, 'x');
            for (int written = 0;; ++written) {
                if (written < 1024)
                    WriteAll(output.Descriptor(), block, output.Name());
                usleep(1000);
            }
            return 1;
        });
        // Signal once the child is writing.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        bool writing = false;
        while (!writing && std::chrono::steady_clock::now() < deadline) {
            for (const std::string& name : Leftovers())
                writing = writing || fs::file_size(folder_ / name) > 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(writing);
        kill(child, signal);
        const int status = WaitFor(child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
            << strsignal(signal) << ": wait status " << status;
        EXPECT_EQ(ReadBytes(target), OldContents(100000));
        EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    }
}

TEST_F(OutputFileTest, PipesAndDevicesAreWrittenDirectly) {
    const std::string fifo = Path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    {
        TOutputFile output(fifo, database_.string());
        EXPECT_EQ(output.WritePath(), fifo);
        EXPECT_TRUE(DefaultStopHandlers());
        WriteAll(output.Descriptor(), "through the pipe", output.Name());
        output.Commit();
    }
    char received[64] = {};
    EXPECT_EQ(read(reader, received, sizeof received), 16);
    EXPECT_STREQ(received, "through the pipe");
    close(reader);

    // An anonymous pipe by its descriptor's name, as /dev/stdout names standard output.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const std::string named = "/dev/fd/" + std::to_string(ends[1]);
    {
        TOutputFile output(named, database_.string());
        EXPECT_EQ(output.WritePath(), named);
        WriteAll(output.Descriptor(), "by name", output.Name());
        output.Commit();
    }
    close(ends[1]);
    EXPECT_EQ(read(ends[0], received, sizeof received), 7);
    close(ends[0]);

    {
        TOutputFile output("/dev/null", database_.string());
        EXPECT_EQ(output.WritePath(), "/dev/null");
        WriteAll(output.Descriptor(), std::string(1 << 20, 'x'), output.Name());
        output.Commit();
    }
    {
        const TOutputFile output("", database_.string());
        EXPECT_EQ(output.Descriptor(), STDOUT_FILENO);
        EXPECT_EQ(output.Name(), "standard output");
    }
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

TEST_F(OutputFileTest, AClosedPipeMeansTheReaderIsGone) {
    IgnoreBrokenPipe();
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    EXPECT_THROW(WriteAll(ends[1], "nobody reads this", "standard output"), TReaderGone);
    close(ends[1]);
}

TEST_F(OutputFileTest, OutputsThatCannotBeOpenedNameThePathAndTheReason) {
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {Path("no/such/folder/out.txt"), "No such file or directory"},
        {folder_.string(), "Is a directory"},
    };
    for (const auto& c : cases) {
        try {
            TOutputFile output(c.path, database_.string());
            ADD_FAILURE() << c.path << " was opened";
        } catch (const TOutputError& error) {
            EXPECT_EQ(std::string(error.what()), "cannot write " + c.path + ": " + c.reason);
        }
    }
    EXPECT_TRUE(DefaultStopHandlers());
}

} // namespace
