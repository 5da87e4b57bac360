#pragma once

#include "engine/model/Errors.h"
#include "engine/model/Fields.h"
#include "engine/model/Plan.h"
#include "engine/output/WriteRun.h"
#include "engine/request/DefaultColumns.h"
#include "engine/request/Settings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavrinel::cli {

using engine::TOutputFormat;
enum class TListing { None, Categories, Countries };

// Everything a run of tavrinel-generate was asked to do, in the engine's terms.
struct TOptions {
    // Categories keep the window's spelling of their captions.
    engine::TPeopleFilter people;
    engine::TNameLayout nameLayout = engine::TNameLayout::Full;
    engine::TContactLines contact;
    std::uint64_t count = 1;
    std::optional<std::uint64_t> seed;
    bool unique = false;
    // The format and the file (empty: standard output), SQL's settings.
    engine::TOutputRequest output;
    std::string database; // empty: the usual places
    TListing listing = TListing::None;
    // The opt-in fields of --with and --identity, in the order records carry them.
    std::vector<engine::TField> identityFields;
    bool syntheticIds = false;
    engine::TUniqueFields uniqueFields;
    // What --columns chose, in order; empty for the usual columns.
    std::vector<engine::TColumn> columns;
    // 0: one thread per core.
    unsigned threads = 0;
    // No notes and no progress line; or a progress line even where standard
    // error is not a terminal.
    bool quiet = false;
    bool forceProgress = false;
    std::uint64_t shard = 1;
    std::uint64_t shards = 1;
    // A schema file's tables instead of one table of people; its seed and
    // as-of date stand where --seed and --as-of are not given.
    std::string schema;
    double countScale = 1;
    bool asOfGiven = false;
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
