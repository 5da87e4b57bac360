#pragma once

// Output files that are replaced whole or not at all.

#include "engine/model/Errors.h"

#include <string>
#include <string_view>

namespace tavrinel::engine {

// Where a run's bytes go.
//
// Standard output (an empty path), pipes, FIFOs, character devices and
// anything else that is not a regular file are written directly. A regular
// file, or a path that does not exist yet, is written through a temporary file
// beside it (".NAME.tavrinel-XXXXXX") that replaces it only on Commit(): until
// then the previous file stays as it was, whatever happens to the run,
// including SIGINT and SIGTERM. The new file keeps the old one's permission
// bits, or gets 0666 less the umask.
//
// Throws TOutputRefused, before anything is opened for writing, when `path`
// names the same file as `protectedPath` (by any spelling or link), and
// TOutputError when the output cannot be opened.
class TOutputFile {
public:
    // `startFromCopy`: the temporary file starts as a copy of the existing
    // file, for writers that add to it (SQLite opening WritePath()); otherwise
    // it starts empty. Such a writer closes the file before Commit() or the
    // destructor: closing this descriptor drops the process's POSIX locks on it.
    TOutputFile(const std::string& path, const std::string& protectedPath,
                bool startFromCopy = false);
    // Without Commit() the temporary file goes and the previous file stays.
    ~TOutputFile();
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;

    // For write(2) and WriteAll().
    int Descriptor() const { return descriptor_; }
    // The file being written: the temporary file, or the path itself when
    // written directly (empty for standard output).
    const std::string& WritePath() const { return writePath_; }
    // For messages: "standard output" or the path as given.
    const std::string& Name() const { return name_; }

    // Puts the written file in place (synced to disk first); throws TOutputError.
    void Commit();

private:
    void OpenDirectly(const std::string& path);
    void OpenReplacement(const std::string& target, bool startFromCopy);
    void CopyFrom(const std::string& source);
    void Discard() noexcept;
    void Close() noexcept;

    std::string name_;
    std::string writePath_;
    // Where Commit() moves the temporary file; empty when written directly.
    std::string target_;
    int descriptor_ = -1;
    bool ownsDescriptor_ = false;
    bool committed_ = false;
    // Where the stop-signal handler finds the temporary file's name.
    int cleanupSlot_ = -1;
};

// The folder a run writes its files into: made when it does not exist, and
// then removed again (SIGINT and SIGTERM included) unless Keep() is called
// once the files are in place; a folder that was there stays.
class TOutputFolder {
public:
    // Throws TOutputError when the folder cannot be made, or the path is no folder.
    explicit TOutputFolder(const std::string& path);
    ~TOutputFolder();
    TOutputFolder(const TOutputFolder&) = delete;
    TOutputFolder& operator=(const TOutputFolder&) = delete;

    void Keep();

private:
    std::string path_;
    bool made_ = false;
    int cleanupSlot_ = -1;
};

// Writes all of `bytes`, however the system splits the writes. Throws
// TReaderGone when the reader closed the pipe, TOutputError naming `name` for
// any other failure.
void WriteAll(int descriptor, std::string_view bytes, const std::string& name);

// Best effort: lets a pipe hold more at once, so that large blocks pass in
// fewer wake-ups of the reader. Does nothing for other kinds of file.
void PrepareForLargeWrites(int descriptor);

// Whether SIGINT and SIGTERM remove the temporary files and end the process,
// as the command line wants (the default). A library inside another program
// (the Python module) leaves the signals to that program: its runs stop by an
// exception, and the files go as it unwinds.
void HandleStopSignals(bool handle);

// Bytes SIGINT and SIGTERM write to `descriptor` before they end the process
// (the command line's progress line wiped); -1 for none.
void WriteOnStop(int descriptor, std::string_view bytes);

// A write to a pipe whose reader has gone fails with EPIPE instead of killing
// the process. Call once at start-up.
void IgnoreBrokenPipe();

} // namespace tavrinel::engine
