#include "Platform.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The POSIX side of output files: Linux and the BSDs, macOS included.
namespace tavrinel::engine::platform {

namespace {

std::optional<TFileIdentity> IdentityOf(const struct stat& facts) {
    return TFileIdentity{static_cast<std::uint64_t>(facts.st_dev),
                         static_cast<std::uint64_t>(facts.st_ino)};
}

} // namespace

std::optional<TFileIdentity> IdentityOfPath(const std::string& path) {
    struct stat facts;
    return ::stat(path.c_str(), &facts) == 0 ? IdentityOf(facts) : std::nullopt;
}

std::optional<TFileIdentity> IdentityOfDescriptor(int descriptor) {
    struct stat facts;
    return ::fstat(descriptor, &facts) == 0 ? IdentityOf(facts) : std::nullopt;
}

int CreateExclusive(const std::string& path, bool ownerOnly) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ownerOnly ? 0600 : 0666);
}

int OpenForWriting(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
}

bool IsDescriptorAlias(const std::filesystem::path& path) {
    const std::string normal = path.lexically_normal().string();
    return normal.starts_with("/proc/") || normal.starts_with("/dev/fd/");
}

int OpenForReading(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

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

bool ReplaceFile(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

void RemoveFile(const std::string& path) {
    ::unlink(path.c_str());
}

void SyncFolder(const std::filesystem::path& folder) {
    const int descriptor =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    ::fsync(descriptor);
    ::close(descriptor);
}

namespace {

// Temporary files, and the folders made for them, that a stopping signal
// must remove. The handler walks a list of slots that only grows, reading
// fixed buffers and atomic flags, so it stays async-signal-safe; slots are
// made, and taken again once free, outside it.
constexpr std::size_t PathCapacity = 4096;
struct TCleanupSlot {
    std::atomic<bool> used{false};
    bool folder = false;
    char path[PathCapacity] = {};
    TCleanupSlot* next = nullptr;
};
std::atomic<TCleanupSlot*> cleanupList{nullptr};
std::vector<std::unique_ptr<TCleanupSlot>> cleanupSlots;
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<TCleanupSlot*>::is_always_lock_free);

constexpr int StopSignals[] = {SIGINT, SIGTERM};
struct sigaction previousActions[std::size(StopSignals)];
bool installed[std::size(StopSignals)] = {};
int registeredCount = 0;
std::mutex registryMutex;
std::atomic<bool> handleStopSignals{true};

// What the handler writes before the process ends (a progress line's wipe),
// in a fixed buffer too.
constexpr std::size_t StopBytesCapacity = 1024;
char stopBytes[StopBytesCapacity];
std::atomic<std::size_t> stopBytesSize{0};
std::atomic<int> stopBytesDescriptor{-1};
static_assert(std::atomic<std::size_t>::is_always_lock_free);

// Whether a stopping signal has anything to do.
bool StopWanted() {
    return registeredCount > 0 || stopBytesDescriptor.load() >= 0;
}

void RemoveTemporariesAndStop(int number) {
    // The files first, so that the folders they were in are empty.
    for (const bool folders : {false, true})
        for (TCleanupSlot* slot = cleanupList.load(); slot; slot = slot->next)
            if (slot->used.load() && slot->folder == folders) {
                if (folders)
                    ::rmdir(slot->path);
                else
                    ::unlink(slot->path);
            }
    if (const int descriptor = stopBytesDescriptor.load(); descriptor >= 0) {
        const std::size_t size = stopBytesSize.load();
        [[maybe_unused]] const ssize_t written = ::write(descriptor, stopBytes, size);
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

int Register(const std::string& path, bool folder) {
    if (path.size() >= PathCapacity)
        return -1;
    const std::lock_guard lock(registryMutex);
    std::size_t index = 0;
    while (index < cleanupSlots.size() && cleanupSlots[index]->used.load())
        ++index;
    if (index == cleanupSlots.size()) {
        cleanupSlots.push_back(std::make_unique<TCleanupSlot>());
        TCleanupSlot* slot = cleanupSlots.back().get();
        slot->next = cleanupList.load();
        cleanupList.store(slot);
    }
    TCleanupSlot& slot = *cleanupSlots[index];
    slot.folder = folder;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.used.store(true);
    const bool wanted = StopWanted();
    ++registeredCount;
    if (!wanted && handleStopSignals.load())
        InstallStopHandlers();
    return static_cast<int>(index);
}

} // namespace

int RegisterTemporary(const std::string& path) {
    return Register(path, false);
}

int RegisterFolder(const std::string& path) {
    return Register(path, true);
}

void UnregisterTemporary(int slot) {
    if (slot < 0)
        return;
    const std::lock_guard lock(registryMutex);
    cleanupSlots[static_cast<std::size_t>(slot)]->used.store(false);
    --registeredCount;
    if (!StopWanted())
        RestoreStopHandlers();
}

bool RemoveEmptyFolder(const std::string& path) {
    return ::rmdir(path.c_str()) == 0;
}

TStopSignalsHeld::TStopSignalsHeld() {
    static_assert(sizeof(sigset_t) <= sizeof previous_ && alignof(sigset_t) <= 16);
    sigset_t held;
    sigemptyset(&held);
    for (int signal : StopSignals)
        sigaddset(&held, signal);
    ::pthread_sigmask(SIG_BLOCK, &held, reinterpret_cast<sigset_t*>(previous_));
}

TStopSignalsHeld::~TStopSignalsHeld() {
    ::pthread_sigmask(SIG_SETMASK, reinterpret_cast<const sigset_t*>(previous_), nullptr);
}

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

void WriteOnStop(int descriptor, std::string_view bytes) {
    const std::lock_guard lock(registryMutex);
    const bool wanted = StopWanted();
    // The handler may run meanwhile: it sees the old bytes, none, or the new.
    stopBytesSize.store(0);
    const std::size_t size = std::min(bytes.size(), StopBytesCapacity);
    if (size > 0)
        std::memcpy(stopBytes, bytes.data(), size);
    stopBytesSize.store(size);
    stopBytesDescriptor.store(descriptor);
    if (!wanted && StopWanted() && handleStopSignals.load())
        InstallStopHandlers();
    else if (wanted && !StopWanted())
        RestoreStopHandlers();
}

} // namespace tavrinel::engine::platform
