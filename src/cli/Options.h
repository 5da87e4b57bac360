#pragma once

#include "generation/Selection.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace tavrinel::cli {

enum class TOutputFormat { Text, Csv, Json, JsonLines };
enum class TListing { None, Categories, Countries };

// Everything a run of tavrinel-generate was asked to do.
struct TOptions {
    // The window's choices; categories hold the window's own captions.
    TSelection selection;
    std::uint64_t count = 1;
    std::optional<std::uint64_t> seed;
    bool unique = false;
    TOutputFormat format = TOutputFormat::Text;
    std::string outputFile; // empty: standard output
    std::string database;   // empty: the usual places
    TListing listing = TListing::None;
};

// A command line the program cannot follow. The message is the one line the
// user sees; the exit status is 2.
class TUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Either options to run with, or a text (help, version) to print instead.
struct TCommandLine {
    TOptions options;
    std::optional<std::string> printInstead;
};

TCommandLine ParseCommandLine(int argc, const char* const* argv);

} // namespace tavrinel::cli
