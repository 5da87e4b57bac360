#pragma once

// The failures a run reports to its user, each a TavrinelError carrying the
// line the user sees after the program's name and the exit status that goes
// with it.

#include "store/Errors.h"

#include <string>

namespace tavrinel::engine {

// A value an option cannot take, or options that exclude each other. The
// message is the one line the user sees; the command line exits with 2.
class TUsageError : public TavrinelError {
public:
    explicit TUsageError(const std::string& message) : TavrinelError(message, 2) {}
};

// A run that cannot go on: the database, too few names, a number that cannot
// be drawn. Exit status 1.
class TRunError : public TavrinelError {
public:
    explicit TRunError(const std::string& message) : TavrinelError(message, 1) {}
};

// The run asks for more different values than its choices hold: distinct
// names under --unique, a country's numbers under --unique-fields. Exit
// status 1, found before anything is written; to Python a bad argument.
class TTooFewValues : public TRunError {
public:
    using TRunError::TRunError;
};

// A file the run reads cannot be read ("cannot read the schema FILE: …"),
// with the system's error number, which Python raises as its OSError.
// Exit status 1.
class TFileUnreadable : public TRunError {
public:
    TFileUnreadable(const std::string& message, int systemError)
        : TRunError(message), systemError_(systemError) {}
    int SystemError() const { return systemError_; }

private:
    int systemError_;
};

// The options ask for what the run cannot give (birth dates before the year
// 1, identity numbers for birth years their country cannot encode), found
// before anything is written. Exit status 2, as for a bad command line.
class TRequestRefused : public TavrinelError {
public:
    explicit TRequestRefused(const std::string& message) : TavrinelError(message, 2) {}
};

// The output would overwrite the file the run reads from. Exit status 2.
class TOutputRefused : public TavrinelError {
public:
    explicit TOutputRefused(const std::string& message) : TavrinelError(message, 2) {}
};

// Creating, writing or committing the output failed: "cannot write NAME:
// reason". Exit status 1.
class TOutputError : public TavrinelError {
public:
    explicit TOutputError(const std::string& message) : TavrinelError(message, 1) {}
};

// A schema file that cannot be used: the message names the file, the line
// and the column ("shop.yaml:12:7: …"). Exit status 2, before anything is written.
class TSchemaError : public TavrinelError {
public:
    explicit TSchemaError(const std::string& message) : TavrinelError(message, 2) {}
};

// A value or name that cannot be written as SQL. Exit status 1.
class TSqlError : public TavrinelError {
public:
    explicit TSqlError(const std::string& message) : TavrinelError(message, 1) {}
};

// The reader of the output went away (`| head`): the run ends quietly, with
// no message and exit status 0.
class TReaderGone : public TavrinelError {
public:
    TReaderGone() : TavrinelError(std::string(), 0) {}
};

} // namespace tavrinel::engine
