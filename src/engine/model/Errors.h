#pragma once

// The failures a run reports to its user: each carries the line the user
// sees after the program's name and the exit status that goes with it.

#include <stdexcept>
#include <string>

namespace tavrinel::engine {

class TExitError : public std::runtime_error {
public:
    TExitError(const std::string& message, int status)
        : std::runtime_error(message), status_(status) {}
    int Status() const { return status_; }

private:
    int status_;
};

// A value an option cannot take, or options that exclude each other. The
// message is the one line the user sees; the command line exits with 2.
class TUsageError : public TExitError {
public:
    explicit TUsageError(const std::string& message) : TExitError(message, 2) {}
};

// A run that cannot go on: the database, too few names, a number that cannot
// be drawn. Exit status 1.
class TRunError : public TExitError {
public:
    explicit TRunError(const std::string& message) : TExitError(message, 1) {}
};

// The options ask for what the run cannot give (birth dates before the year
// 1, identity numbers for birth years their country cannot encode), found
// before anything is written. Exit status 2, as for a bad command line.
class TRequestRefused : public TExitError {
public:
    explicit TRequestRefused(const std::string& message) : TExitError(message, 2) {}
};

// The output would overwrite the file the run reads from. Exit status 2.
class TOutputRefused : public TExitError {
public:
    explicit TOutputRefused(const std::string& message) : TExitError(message, 2) {}
};

// Creating, writing or committing the output failed: "cannot write NAME:
// reason". Exit status 1.
class TOutputError : public TExitError {
public:
    explicit TOutputError(const std::string& message) : TExitError(message, 1) {}
};

// The reader of the output went away (`| head`): the run ends quietly, with
// no message and exit status 0.
class TReaderGone : public TExitError {
public:
    TReaderGone() : TExitError({}, 0) {}
};

} // namespace tavrinel::engine
