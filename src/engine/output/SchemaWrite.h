#pragma once

// Writes a schema run: one file per table (CSV, JSON, JSON Lines) in a
// folder, one SQL script creating and filling every table, or every table
// in a SQLite file.

#include "SqliteTable.h"
#include "engine/formats/TableFormat.h"
#include "engine/schema/Schema.h"
#include "engine/schema/SchemaRun.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tavrinel {
class TSQLConnection;
}

namespace tavrinel::engine {

struct TSchemaOutput {
    TOutputFormat format = TOutputFormat::Csv;
    TJsonLayout jsonLayout = TJsonLayout::Array;
    TSqlDialect dialect = TSqlDialect::PostgreSql;
    std::uint64_t batch = 500;
    TCsvSettings csv;
    TExistingTable existingTable = TExistingTable::Refuse;
    // A folder for CSV and JSON, a file for SQL (empty: `standardOutput`) and SQLite.
    std::string path;
    int standardOutput = 1;
    // Threads that make rows for the text outputs; the bytes are the same for every number.
    unsigned threads = 1;
    // Part `part` of `parts` of every table.
    std::uint64_t part = 1;
    std::uint64_t parts = 1;
};

// Told the table being written, the rows of it written so far and its rows in this run.
using TSchemaProgress =
    std::function<void(const std::string& table, std::uint64_t written, std::uint64_t rows)>;

// Refuses an output the run cannot write before the database is read: a
// shard of an SQL script or SQLite file, CSV or JSON without a folder.
void CheckSchemaOutput(const TSchemaOutput& output);

// Reads `schema`'s people from the database at `databasePath` and writes
// every table; nothing is left in place unless every table is written.
void WriteSchemaRun(TSQLConnection& connection, const std::string& databasePath,
                    const TSchema& schema, const TSchemaRunSettings& settings,
                    const TSchemaOutput& output, const TSchemaProgress& progress = {});

} // namespace tavrinel::engine
