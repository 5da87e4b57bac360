#pragma once

// Writes a schema run: one file per table (CSV, JSON, JSON Lines) in a
// folder, one SQL script creating and filling every table, or every table
// in a SQLite file.

#include "Format.h"
#include "Schema.h"
#include "SchemaRun.h"
#include "SqliteTable.h"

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

// Bytes of one table in one format, row by row.
class TTableFormat {
public:
    virtual ~TTableFormat() = default;
    // Before the table's first row and after its last.
    virtual std::string Head(const TTableShape&) const { return {}; }
    virtual std::string Tail(const TTableShape&) const { return {}; }
    // Row `index` of the table, whose values begin at value `first` of `rows`.
    virtual void Row(std::string& out, const TTableShape& table, const TRowBlock& rows,
                     std::size_t first, std::uint64_t index) const = 0;
};

std::unique_ptr<TTableFormat> MakeTableFormat(const TSchemaOutput& output);
// A script's opening: its session settings, every table created parents
// first, the transaction begun; and its end.
std::string SchemaScriptHead(TSqlDialect dialect, const std::vector<TTableShape>& tables);
std::string SchemaScriptTail(TSqlDialect dialect);

// Refuses an output the run cannot write before the database is read: a
// shard of an SQL script or SQLite file, CSV or JSON without a folder.
void CheckSchemaOutput(const TSchemaOutput& output);

// Reads `schema`'s people from the database at `databasePath` and writes
// every table; nothing is left in place unless every table is written.
void WriteSchemaRun(TSQLConnection& connection, const std::string& databasePath,
                    const TSchema& schema, const TSchemaRunSettings& settings,
                    const TSchemaOutput& output, const TSchemaProgress& progress = {});

} // namespace tavrinel::engine
