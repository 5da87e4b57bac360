#pragma once

// The engine's one entry point for writing a run, whatever the output.

#include "OrderedWriter.h"
#include "SqliteTable.h"
#include "engine/formats/Format.h"
#include "engine/model/Plan.h"

#include <memory>
#include <string>

namespace tavrinel {
class TSQLConnection;
}

namespace tavrinel::engine {

struct TOutputRequest {
    TOutputFormat format = TOutputFormat::Text;
    TJsonLayout jsonLayout = TJsonLayout::Array;
    TSqlSettings sql;
    TCsvSettings csv;
    // With SQLite output: what to do when the table is in the file already.
    TExistingTable existingTable = TExistingTable::Refuse;
    // Empty: the descriptor `standardOutput` (SQLite output needs a file).
    std::string path;
    int standardOutput = 1;
};

// The bytes of the request's format for these columns; `count` is the
// number of records of the whole run.
std::unique_ptr<TFormat> MakeFormat(const TOutputRequest& output,
                                    const std::vector<TColumn>& columns, std::uint64_t count);

// Writes records [stretch.first, stretch.last) of the plan's run from the
// database at `databasePath` (open as `connection`) to the output. Everything
// that can fail for want of data fails before the output is opened, and a
// file is replaced only once the whole stretch is written.
void WriteRun(TSQLConnection& connection, const std::string& databasePath, const TRecordPlan& plan,
              const TOutputRequest& output, const TStretch& stretch,
              const TWriteSettings& settings);

} // namespace tavrinel::engine
