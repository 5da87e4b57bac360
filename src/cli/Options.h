#pragma once

#include "engine/model/Errors.h"
#include "engine/request/Request.h"

#include <optional>
#include <string>

namespace tavrinel::cli {

enum class TListing { None, Categories, Countries };

// Everything a run of tavrinel-generate was asked to do: the request the
// engine runs, and what only the command line has.
struct TOptions {
    engine::TRequest request;
    std::string database; // empty: the usual places
    TListing listing = TListing::None;
    // No notes and no progress line; or a progress line even where standard
    // error is not a terminal.
    bool quiet = false;
    bool forceProgress = false;
};

// A command line the program cannot follow. The message is the one line the
// user sees after the program's name; the exit status is 2.
using engine::TUsageError;

// Either options to run with, or a text (help, version) to print instead.
struct TCommandLine {
    TOptions options;
    std::optional<std::string> printInstead;
    // --version: the text ends with the names database's version.
    bool version = false;
};

TCommandLine ParseCommandLine(int argc, const char* const* argv);

} // namespace tavrinel::cli
