#pragma once

#include "engine/Fields.h"
#include "engine/Format.h"
#include "engine/SqliteTable.h"
#include "generation/Identity.h"
#include "generation/Selection.h"

#include <QDate>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrinel::cli {

using engine::TOutputFormat;
enum class TListing { None, Categories, Countries };

// The opt-in fields of a whole identity and the settings they are drawn with.
struct TIdentityOptions {
    // In the order records carry them.
    std::vector<engine::TField> fields;
    TAgeRange ages;
    QDate asOf;
    bool syntheticIds = false;
};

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
    TIdentityOptions identity;
    // What --columns chose, in order; empty for the usual columns.
    std::vector<engine::TColumn> columns;
    // 0: one thread per core.
    unsigned threads = 0;
    std::uint64_t shard = 1;
    std::uint64_t shards = 1;
    engine::TSqlSettings sql;
    // With --output sqlite: what to do when the table is in the file already.
    engine::TExistingTable existingTable = engine::TExistingTable::Refuse;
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
    // --version: the text ends with the names database's version.
    bool version = false;
};

TCommandLine ParseCommandLine(int argc, const char* const* argv);

} // namespace tavrinel::cli
