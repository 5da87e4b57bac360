#pragma once

// Everything of output files that differs between operating systems, so that
// another system needs only another version of PosixPlatform.cpp. Failures
// return false or -1 and leave the reason in errno.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavrinel::engine::platform {

struct TFileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const TFileIdentity&) const = default;
};

// Follows symbolic links; nothing when the file does not exist.
std::optional<TFileIdentity> IdentityOfPath(const std::string& path);
std::optional<TFileIdentity> IdentityOfDescriptor(int descriptor);

inline constexpr int StandardOutput = 1;

// A temporary file only its owner can read, for output that replaces a file
// whose permissions are copied afterwards; otherwise one the umask shapes.
int CreateExclusive(const std::string& path, bool ownerOnly);
// Truncates, as the shell's `>` does, a regular file reached through a
// descriptor's name; pipes and devices ignore it.
int OpenForWriting(const std::string& path);
// Names of a descriptor already open (/dev/stdout leads to /proc/self/fd/1):
// written through directly, never replaced.
bool IsDescriptorAlias(const std::filesystem::path& path);
int OpenForReading(const std::string& path);
// The file's permission bits (and, where allowed, its owner) go to the
// replacement. Best effort: a replacement the user can read is still useful.
void CopyAttributes(const std::string& from, int to);
long WriteSome(int descriptor, const char* bytes, std::size_t size);
long ReadSome(int descriptor, char* bytes, std::size_t size);
bool IsInterrupted(int error);
bool IsBrokenPipe(int error);
bool SyncToDisk(int descriptor);
bool CloseFile(int descriptor);
// Atomic: a reader sees the old file or the new one, never a mixture.
bool ReplaceFile(const std::string& from, const std::string& to);
void RemoveFile(const std::string& path);
// So that the rename itself survives a power cut. Best effort.
void SyncFolder(const std::filesystem::path& folder);

// Temporary files that SIGINT and SIGTERM remove before the process ends,
// and folders made for them, removed after the files if empty. Returns the
// slot, or -1 when the path is too long to keep; such a file is still
// removed by its destructor.
int RegisterTemporary(const std::string& path);
int RegisterFolder(const std::string& path);
void UnregisterTemporary(int slot);
// Only an empty folder goes.
bool RemoveEmptyFolder(const std::string& path);

// Holds SIGINT and SIGTERM back while a temporary file is created or put in
// place, so that the handler never sees a half-done step.
class TStopSignalsHeld {
public:
    TStopSignalsHeld();
    ~TStopSignalsHeld();
    TStopSignalsHeld(const TStopSignalsHeld&) = delete;
    TStopSignalsHeld& operator=(const TStopSignalsHeld&) = delete;

private:
    // The signal mask before, as the system keeps it; its header stays in
    // the platform's file.
    alignas(16) unsigned char previous_[128];
};

void PrepareForLargeWrites(int descriptor);
void IgnoreBrokenPipe();
void HandleStopSignals(bool handle);
// Bytes SIGINT and SIGTERM write to `descriptor` before the process ends;
// a descriptor of -1 writes none.
void WriteOnStop(int descriptor, std::string_view bytes);

} // namespace tavrinel::engine::platform
