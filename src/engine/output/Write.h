#pragma once

// The engine's one entry point for writing a run, whatever it makes (the
// people of a plan, or a schema's tables) and whatever the output: a stream
// of bytes, a folder of one file per table, or the tables of a SQLite file.

#include "SqliteTable.h"
#include "engine/formats/Formats.h"
#include "engine/model/Plan.h"
#include "engine/model/Words.h"
#include "engine/schema/Schema.h"
#include "engine/schema/SchemaRows.h"

#include <cstdint>
#include <functional>
#include <string>
#include <variant>

namespace tavrinel {
class TSQLConnection;
}

namespace tavrinel::engine {

// Told, after each block, the table being written, its rows written so far
// and its rows in this run. A people run's table has no name here.
using TProgressReport =
    std::function<void(const std::string& table, std::uint64_t written, std::uint64_t rows)>;

struct TOutputRequest {
    const TFormatEntry* format = nullptr;
    TFormatSettings settings;
    // With SQLite output: what to do when a table is in the file already.
    TExistingTable existingTable = TExistingTable::Refuse;
    // A file, or a folder for a schema run's tables one file each; empty:
    // the descriptor `standardOutput`.
    std::string path;
    int standardOutput = 1;
    // Threads that make rows, at most 64; the bytes are the same for every
    // number.
    unsigned threads = 1;
    // Part `shard.part` of `shard.parts` of every table.
    TShardPart shard;
    TProgressReport progress;
};

// What a schema run makes.
struct TSchemaJob {
    TSchema schema;
    TSchemaSettings settings;
};

using TRunContent = std::variant<TRecordPlan, TSchemaJob>;

// Refuses, before the database is read, an output the content cannot be
// written to: a schema's tables as text, or a SQLite file without its name.
void CheckOutput(const TRunContent& content, const TOutputRequest& output);

// Writes the content's rows from the database at `databasePath` (open as
// `connection`) to the output. Everything that can fail for want of data
// fails before the output is opened, and nothing is left in place unless
// every table is written.
void WriteRun(TSQLConnection& connection, const std::string& databasePath,
              const TRunContent& content, const TOutputRequest& output);

} // namespace tavrinel::engine
