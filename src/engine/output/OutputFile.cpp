/*
 * Opens a run's output either directly or through a temporary file beside the target, and puts
 * that file in place only on Commit(). The constructor refuses the protected file first, follows
 * links to the real target, and then chooses a direct open for pipes, devices and descriptor
 * names, or a replacement for regular and missing files. The caller writes through Descriptor()
 * and calls Commit(); a destructor without it removes the temporary file. Each temporary file and
 * made folder is registered with the platform's stop-signal list while it exists and unregistered
 * once it is renamed, removed or kept.
 */
#include "OutputFile.h"

#include "Platform.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <vector>

namespace tavrinel::engine {

namespace {

// Also the name used when the path is empty.
const std::string StandardOutputName = "standard output";
// CopyFrom moves the old file over in pieces of 1 MiB.
constexpr std::size_t CopyBlock = std::size_t(1) << 20;
// Room in a file name (usually 255 bytes) for the dot and the suffix.
constexpr std::size_t LongestKeptName = 200;

TOutputError CannotWrite(const std::string& name, int error) {
    return TOutputError("cannot write " + name + ": " + std::strerror(error));
}

// Compares device and inode numbers, so any spelling or link to the same file matches; with no
// protected path, or none on disk, there is nothing to guard.
void RefuseProtected(const std::string& path, const std::string& protectedPath) {
    if (protectedPath.empty())
        return;
    const auto guarded = platform::IdentityOfPath(protectedPath);
    if (!guarded)
        return;
    // An output name that does not exist yet gives nothing, which never equals a found file, so a
    // new file is always allowed.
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
    // After 40 hops the path reached so far is returned as it is.
    constexpr int MostLinks = 40;
    for (int hop = 0; hop < MostLinks; ++hop) {
        if (platform::IsDescriptorAlias(path))
            return std::nullopt;
        std::error_code error;
        // A missing file reports no link, so a chain ending at a free name returns that name.
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error)))
            return path;
        const std::filesystem::path target = std::filesystem::read_symlink(path, error);
        if (error)
            return path;
        // A relative target is taken from the link's folder: a link "a/b" to "../c" leads to
        // "a/../c".
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    // A loop: opening it reports the problem.
    return path;
}

// Regular files and names still free; anything else is written in place.
bool IsReplaceable(const std::filesystem::path& target) {
    std::error_code error;
    // Any other status error gives a type that is neither, so the path is written in place.
    const std::filesystem::file_status status = std::filesystem::status(target, error);
    return std::filesystem::is_regular_file(status) ||
           status.type() == std::filesystem::file_type::not_found;
}

std::string TemporaryNameBeside(const std::filesystem::path& target) {
    static constexpr char Letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    // sizeof counts the closing null, so the last letter's index is sizeof minus 2.
    std::uniform_int_distribution<std::size_t> letter(0, sizeof Letters - 2);
    // Appended piece by piece: GCC 12 at -O3 warns falsely about "." + name.
    std::string name = ".";
    // For "report.csv" this gives ".report.csv.tavrinel-" followed by six random letters.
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
    // Runs before anything is opened, so a refused output never truncates or creates a file.
    RefuseProtected(path, protectedPath);
    if (path.empty()) {
        descriptor_ = platform::StandardOutput;
        return;
    }
    // A descriptor name gives nothing here and is opened directly, by the name as given.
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

// Standard output is never owned, so descriptor 1 is never closed here.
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
    // An existing file makes the temporary one owner-only until its attributes are copied.
    const bool replacing = std::filesystem::exists(target, error);
    constexpr int Attempts = 100;
    // EEXIST only means the random name is taken, so another is tried, up to 100 times; any other
    // error ends the attempt at once.
    for (int attempt = 0; attempt < Attempts && descriptor_ < 0; ++attempt) {
        const std::string candidate = TemporaryNameBeside(target);
        // Holding the signals keeps creation and registration together, so a stop between them
        // cannot leave an unregistered file behind.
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
            // errno is saved before CloseFile can change it.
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
    // Direct output has nothing to move; committing only stops the destructor's discard.
    if (target_.empty()) {
        committed_ = true;
        return;
    }
    // Synced before the rename, so the name never points at data not yet on disk.
    if (!platform::SyncToDisk(descriptor_))
        throw CannotWrite(name_, errno);
    // Some file systems report a failed write only when the file is closed.
    const bool closed = platform::CloseFile(descriptor_);
    // The descriptor is dropped before the result is checked, so the destructor never closes it a
    // second time.
    ownsDescriptor_ = false;
    descriptor_ = -1;
    if (!closed)
        throw CannotWrite(name_, errno);
    {
        const platform::TStopSignalsHeld held;
        if (!platform::ReplaceFile(writePath_, target_))
            throw CannotWrite(name_, errno);
        // Set only after the rename succeeds; a failed rename leaves it false and the destructor
        // removes the temporary file.
        committed_ = true;
        platform::UnregisterTemporary(cleanupSlot_);
        cleanupSlot_ = -1;
    }
    // Best effort; a bare file name has an empty parent, which the platform takes as the current
    // folder.
    platform::SyncFolder(std::filesystem::path(target_).parent_path());
}

void TOutputFile::Discard() noexcept {
    // Direct output is never removed.
    if (target_.empty() || writePath_.empty())
        return;
    const platform::TStopSignalsHeld held;
    platform::RemoveFile(writePath_);
    platform::UnregisterTemporary(cleanupSlot_);
    cleanupSlot_ = -1;
}

TOutputFolder::TOutputFolder(const std::string& path) : path_(path) {
    std::error_code error;
    {
        const platform::TStopSignalsHeld held;
        // Returns false for a folder that already exists, so only a folder made here is ever
        // removed.
        made_ = std::filesystem::create_directory(path, error);
        if (made_)
            cleanupSlot_ = platform::RegisterFolder(path);
    }
    // A plain file at the path passes creation without error but fails this check.
    if (error || !std::filesystem::is_directory(path, error))
        throw TOutputError("cannot write " + path + ": " +
                           (error ? error.message() : std::string("not a folder")));
}

TOutputFolder::~TOutputFolder() {
    if (!made_)
        return;
    const platform::TStopSignalsHeld held;
    // A folder still holding files stays.
    platform::RemoveEmptyFolder(path_);
    platform::UnregisterTemporary(cleanupSlot_);
}

void TOutputFolder::Keep() {
    const platform::TStopSignalsHeld held;
    platform::UnregisterTemporary(cleanupSlot_);
    cleanupSlot_ = -1;
    made_ = false;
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
        // A write of zero bytes would otherwise repeat forever.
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

void WriteOnStop(int descriptor, std::string_view bytes) {
    platform::WriteOnStop(descriptor, bytes);
}

} // namespace tavrinel::engine
