#include "OutputFile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tavrinel::engine {

namespace {

// Everything that differs between operating systems sits in here, so that
// another system needs only another version of these functions. Failures
// return false or -1 and leave the reason in errno.
namespace platform {

struct TFileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const TFileIdentity&) const = default;
};

std::optional<TFileIdentity> IdentityOf(const struct stat& facts) {
    return TFileIdentity{static_cast<std::uint64_t>(facts.st_dev),
                         static_cast<std::uint64_t>(facts.st_ino)};
}

// Follows symbolic links; nothing when the file does not exist.
std::optional<TFileIdentity> IdentityOfPath(const std::string& path) {
    struct stat facts;
    return ::stat(path.c_str(), &facts) == 0 ? IdentityOf(facts) : std::nullopt;
}

std::optional<TFileIdentity> IdentityOfDescriptor(int descriptor) {
    struct stat facts;
    return ::fstat(descriptor, &facts) == 0 ? IdentityOf(facts) : std::nullopt;
}

constexpr int StandardOutput = 1;

// A temporary file only its owner can read, for output that replaces a file
// whose permissions are copied afterwards; otherwise one the umask shapes.
int CreateExclusive(const std::string& path, bool ownerOnly) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ownerOnly ? 0600 : 0666);
}

// Truncates, as the shell's `>` does, a regular file reached through a
// descriptor's name; pipes and devices ignore it.
int OpenForWriting(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
}

// Names of a descriptor already open (/dev/stdout leads to /proc/self/fd/1):
// written through directly, never replaced.
bool IsDescriptorAlias(const std::filesystem::path& path) {
    const std::string normal = path.lexically_normal().string();
    return normal.starts_with("/proc/") || normal.starts_with("/dev/fd/");
}

int OpenForReading(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

// The file's permission bits (and, where allowed, its owner) go to the
// replacement. Best effort: a replacement the user can read is still useful.
void CopyAttributes(const std::string& from, int to) {
    struct stat facts;
    if (::stat(from.c_str(), &facts) != 0)
        return;
    if (::fchown(to, facts.st_uid, facts.st_gid) != 0) {
        // Only the owner's group, or nothing, may be given away.
    }
    ::fchmod(to, facts.st_mode & 0777);
}

long WriteSome(int descriptor, const char* bytes, std::size_t size) {
    return static_cast<long>(::write(descriptor, bytes, size));
}

long ReadSome(int descriptor, char* bytes, std::size_t size) {
    return static_cast<long>(::read(descriptor, bytes, size));
}

bool IsInterrupted(int error) {
    return error == EINTR;
}
bool IsBrokenPipe(int error) {
    return error == EPIPE;
}

bool SyncToDisk(int descriptor) {
    return ::fsync(descriptor) == 0;
}

bool CloseFile(int descriptor) {
    return ::close(descriptor) == 0;
}

// Atomic: a reader sees the old file or the new one, never a mixture.
bool ReplaceFile(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

void RemoveFile(const std::string& path) {
    ::unlink(path.c_str());
}

// So that the rename itself survives a power cut. Best effort.
void SyncFolder(const std::filesystem::path& folder) {
    const int descriptor =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    ::fsync(descriptor);
    ::close(descriptor);
}

// Temporary files that a stopping signal must remove. The handler reads only
// these fixed buffers and atomic flags, so it stays async-signal-safe.
constexpr std::size_t CleanupSlots = 4;
constexpr std::size_t PathCapacity = 4096;
struct TCleanupSlot {
    std::atomic<bool> used{false};
    char path[PathCapacity] = {};
};
TCleanupSlot cleanupSlots[CleanupSlots];
static_assert(std::atomic<bool>::is_always_lock_free);

constexpr int StopSignals[] = {SIGINT, SIGTERM};
struct sigaction previousActions[std::size(StopSignals)];
bool installed[std::size(StopSignals)] = {};
int registeredCount = 0;
std::mutex registryMutex;
std::atomic<bool> handleStopSignals{true};

void RemoveTemporariesAndStop(int number) {
    for (TCleanupSlot& slot : cleanupSlots) {
        if (slot.used.load())
            ::unlink(slot.path);
    }
    // Ending by the signal itself tells the caller what ended the run.
    ::signal(number, SIG_DFL);
    ::raise(number);
}

void InstallStopHandlers() {
    for (std::size_t i = 0; i < std::size(StopSignals); ++i) {
        ::sigaction(StopSignals[i], nullptr, &previousActions[i]);
        // A run started in the background with the signal ignored keeps ignoring it.
        installed[i] = previousActions[i].sa_handler != SIG_IGN;
        if (!installed[i])
            continue;
        struct sigaction action = {};
        action.sa_handler = RemoveTemporariesAndStop;
        sigemptyset(&action.sa_mask);
        for (int other : StopSignals)
            sigaddset(&action.sa_mask, other);
        ::sigaction(StopSignals[i], &action, nullptr);
    }
}

void RestoreStopHandlers() {
    for (std::size_t i = 0; i < std::size(StopSignals); ++i) {
        if (installed[i])
            ::sigaction(StopSignals[i], &previousActions[i], nullptr);
        installed[i] = false;
    }
}

// Returns the slot, or -1 when the path cannot be kept (too long, or too many
// outputs at once); such a file is still removed by its destructor.
int RegisterTemporary(const std::string& path) {
    if (path.size() >= PathCapacity)
        return -1;
    const std::lock_guard lock(registryMutex);
    for (std::size_t i = 0; i < CleanupSlots; ++i) {
        TCleanupSlot& slot = cleanupSlots[i];
        if (slot.used.load())
            continue;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        slot.used.store(true);
        if (registeredCount++ == 0 && handleStopSignals.load())
            InstallStopHandlers();
        return static_cast<int>(i);
    }
    return -1;
}

void UnregisterTemporary(int slot) {
    if (slot < 0)
        return;
    const std::lock_guard lock(registryMutex);
    cleanupSlots[slot].used.store(false);
    if (--registeredCount == 0)
        RestoreStopHandlers();
}

// Holds SIGINT and SIGTERM back while a temporary file is created or put in
// place, so that the handler never sees a half-done step.
class TStopSignalsHeld {
public:
    TStopSignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (int signal : StopSignals)
            sigaddset(&held, signal);
        ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
    }
    ~TStopSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    TStopSignalsHeld(const TStopSignalsHeld&) = delete;
    TStopSignalsHeld& operator=(const TStopSignalsHeld&) = delete;

private:
    sigset_t previous_;
};

void PrepareForLargeWrites(int descriptor) {
#if defined(F_SETPIPE_SZ)
    struct stat facts;
    if (::fstat(descriptor, &facts) != 0 || !S_ISFIFO(facts.st_mode))
        return;
    int largest = 0;
    std::ifstream("/proc/sys/fs/pipe-max-size") >> largest;
    // Fails once the user's share of pipe memory is spent: the pipe keeps its size.
    if (largest > 0)
        ::fcntl(descriptor, F_SETPIPE_SZ, largest);
#else
    (void)descriptor;
#endif
}

void IgnoreBrokenPipe() {
    ::signal(SIGPIPE, SIG_IGN);
}

void HandleStopSignals(bool handle) {
    handleStopSignals.store(handle);
}

} // namespace platform

const std::string StandardOutputName = "standard output";
constexpr std::size_t CopyBlock = std::size_t(1) << 20;
// Room in a file name (usually 255 bytes) for the dot and the suffix.
constexpr std::size_t LongestKeptName = 200;

TOutputError CannotWrite(const std::string& name, int error) {
    return TOutputError("cannot write " + name + ": " + std::strerror(error));
}

void RefuseProtected(const std::string& path, const std::string& protectedPath) {
    if (protectedPath.empty())
        return;
    const auto guarded = platform::IdentityOfPath(protectedPath);
    if (!guarded)
        return;
    const auto output = path.empty() ? platform::IdentityOfDescriptor(platform::StandardOutput)
                                     : platform::IdentityOfPath(path);
    if (output != guarded)
        return;
    if (path.empty())
        throw TOutputRefused(
            "standard output is the names database being read; choose another output");
    throw TOutputRefused("-o \"" + path +
                         "\" is the names database being read; choose another file");
}

// The file a chain of symbolic links ends at, existing or not, so that the
// replacement goes there and the links keep pointing at it. Nothing when the
// chain passes through the name of an open descriptor.
std::optional<std::filesystem::path> FollowLinks(std::filesystem::path path) {
    constexpr int MostLinks = 40;
    for (int hop = 0; hop < MostLinks; ++hop) {
        if (platform::IsDescriptorAlias(path))
            return std::nullopt;
        std::error_code error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error)))
            return path;
        const std::filesystem::path target = std::filesystem::read_symlink(path, error);
        if (error)
            return path;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    // A loop: opening it reports the problem.
    return path;
}

// Regular files and names still free; anything else is written in place.
bool IsReplaceable(const std::filesystem::path& target) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(target, error);
    return std::filesystem::is_regular_file(status) ||
           status.type() == std::filesystem::file_type::not_found;
}

std::string TemporaryNameBeside(const std::filesystem::path& target) {
    static constexpr char Letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> letter(0, sizeof Letters - 2);
    // Appended piece by piece: GCC 12 at -O3 warns falsely about "." + name.
    std::string name = ".";
    name += target.filename().string().substr(0, LongestKeptName);
    name += ".tavrinel-";
    for (int i = 0; i < 6; ++i)
        name += Letters[letter(random)];
    return (target.parent_path() / name).string();
}

} // namespace

TOutputFile::TOutputFile(const std::string& path, const std::string& protectedPath,
                         bool startFromCopy)
    : name_(path.empty() ? StandardOutputName : path) {
    RefuseProtected(path, protectedPath);
    if (path.empty()) {
        descriptor_ = platform::StandardOutput;
        return;
    }
    const std::optional<std::filesystem::path> target = FollowLinks(path);
    if (target && IsReplaceable(*target))
        OpenReplacement(target->string(), startFromCopy);
    else
        OpenDirectly(path);
}

TOutputFile::~TOutputFile() {
    if (!committed_)
        Discard();
    Close();
}

void TOutputFile::Close() noexcept {
    if (ownsDescriptor_ && descriptor_ >= 0)
        platform::CloseFile(descriptor_);
    descriptor_ = -1;
}

void TOutputFile::OpenDirectly(const std::string& path) {
    descriptor_ = platform::OpenForWriting(path);
    if (descriptor_ < 0)
        throw CannotWrite(name_, errno);
    ownsDescriptor_ = true;
    writePath_ = path;
}

void TOutputFile::OpenReplacement(const std::string& target, bool startFromCopy) {
    std::error_code error;
    const bool replacing = std::filesystem::exists(target, error);
    constexpr int Attempts = 100;
    for (int attempt = 0; attempt < Attempts && descriptor_ < 0; ++attempt) {
        const std::string candidate = TemporaryNameBeside(target);
        const platform::TStopSignalsHeld held;
        descriptor_ = platform::CreateExclusive(candidate, replacing);
        if (descriptor_ >= 0) {
            writePath_ = candidate;
            cleanupSlot_ = platform::RegisterTemporary(candidate);
        } else if (errno != EEXIST) {
            throw CannotWrite(name_, errno);
        }
    }
    if (descriptor_ < 0)
        throw CannotWrite(name_, EEXIST);
    ownsDescriptor_ = true;
    target_ = target;
    if (replacing)
        platform::CopyAttributes(target, descriptor_);
    if (!replacing || !startFromCopy)
        return;
    try {
        CopyFrom(target);
    } catch (...) {
        // No destructor runs for a constructor that throws.
        Discard();
        Close();
        throw;
    }
}

void TOutputFile::CopyFrom(const std::string& source) {
    const int from = platform::OpenForReading(source);
    if (from < 0)
        throw CannotWrite(name_, errno);
    std::vector<char> block(CopyBlock);
    for (;;) {
        const long read = platform::ReadSome(from, block.data(), block.size());
        if (read < 0 && platform::IsInterrupted(errno))
            continue;
        if (read < 0) {
            const int reason = errno;
            platform::CloseFile(from);
            throw CannotWrite(name_, reason);
        }
        if (read == 0)
            break;
        try {
            WriteAll(descriptor_, std::string_view(block.data(), std::size_t(read)), name_);
        } catch (...) {
            platform::CloseFile(from);
            throw;
        }
    }
    platform::CloseFile(from);
}

void TOutputFile::Commit() {
    if (committed_)
        return;
    if (target_.empty()) {
        committed_ = true;
        return;
    }
    if (!platform::SyncToDisk(descriptor_))
        throw CannotWrite(name_, errno);
    // Some file systems report a failed write only when the file is closed.
    const bool closed = platform::CloseFile(descriptor_);
    ownsDescriptor_ = false;
    descriptor_ = -1;
    if (!closed)
        throw CannotWrite(name_, errno);
    {
        const platform::TStopSignalsHeld held;
        if (!platform::ReplaceFile(writePath_, target_))
            throw CannotWrite(name_, errno);
        committed_ = true;
        platform::UnregisterTemporary(cleanupSlot_);
        cleanupSlot_ = -1;
    }
    platform::SyncFolder(std::filesystem::path(target_).parent_path());
}

void TOutputFile::Discard() noexcept {
    if (target_.empty() || writePath_.empty())
        return;
    const platform::TStopSignalsHeld held;
    platform::RemoveFile(writePath_);
    platform::UnregisterTemporary(cleanupSlot_);
    cleanupSlot_ = -1;
}

void WriteAll(int descriptor, std::string_view bytes, const std::string& name) {
    while (!bytes.empty()) {
        const long written = platform::WriteSome(descriptor, bytes.data(), bytes.size());
        if (written < 0 && platform::IsInterrupted(errno))
            continue;
        if (written < 0 && platform::IsBrokenPipe(errno))
            throw TReaderGone{};
        if (written < 0)
            throw CannotWrite(name, errno);
        if (written == 0)
            throw TOutputError("cannot write " + name + ": the system accepted no bytes");
        bytes.remove_prefix(std::size_t(written));
    }
}

void PrepareForLargeWrites(int descriptor) {
    platform::PrepareForLargeWrites(descriptor);
}

void IgnoreBrokenPipe() {
    platform::IgnoreBrokenPipe();
}

void HandleStopSignals(bool handle) {
    platform::HandleStopSignals(handle);
}

} // namespace tavrinel::engine
