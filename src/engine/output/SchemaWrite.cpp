/*
 * Writes every table of a schema run, once CheckSchemaOutput has passed the output, in one of
 * three shapes: a folder of CSV or JSON files, one SQL script, or a SQLite file. The text shapes
 * go through WriteTable, which gets each table's rows as separate values and has the table format
 * render them through WriteBlocks on the output's threads. The SQLite shape skips formatting and
 * feeds values straight to one TSqliteTableWriter per table. Nothing in the folder or the SQLite
 * file is finished or committed until every table is written.
 */
#include "SchemaWrite.h"

#include "OutputSink.h"
#include "engine/model/Errors.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace tavrinel::engine {

namespace {

// Renders rows [stretch.first, stretch.last) of table `index` into `sink`,
// on the output's threads.
void WriteTable(const TSchemaRun& run, std::size_t index, const TTableFormat& format,
                const TStretch& stretch, const TSchemaOutput& output, TBlockSink& sink,
                const TSchemaProgress& progress) {
    const TTableShape& table = run.Tables()[index];
    if (stretch.head)
        sink.Write(format.Head(table));
    const std::size_t columns = table.columns.size();
    // Each block gets rows [first, last) as values and renders them in turn. Row `row` starts at
    // value (row - first) * columns: with 4 columns, row 12 of a block starting at 10 starts at
    // value 8.
    const TBlockMaker make = [&](TBlock& block, std::uint64_t first, std::uint64_t last) {
        TRowScratch scratch;
        TBlock rows;
        run.Rows(index, first, last, rows, scratch);
        for (std::uint64_t row = first; row < last; ++row)
            format.Row(block.bytes, table, rows, static_cast<std::size_t>(row - first) * columns,
                       row);
    };
    TWriteSettings settings;
    settings.threads = output.threads;
    if (progress)
        settings.progress = [&](std::uint64_t written) {
            progress(table.name, written, stretch.last - stretch.first);
        };
    WriteBlocks(make, stretch, settings, sink);
    if (stretch.tail)
        sink.Write(format.Tail(table));
}

std::string Extension(const TSchemaOutput& output) {
    if (output.format == TOutputFormat::Csv)
        return ".csv";
    return output.jsonLayout == TJsonLayout::Lines ? ".jsonl" : ".json";
}

// A folder of one file per table, each in place only once all are written.
void WriteFolder(const TSchemaRun& run, const TSchemaOutput& output,
                 const std::string& databasePath, const TSchemaProgress& progress) {
    const std::filesystem::path folder(output.path);
    std::error_code error;
    // An existing folder is no error for create_directory; is_directory then refuses any path that
    // still is not a folder.
    std::filesystem::create_directory(folder, error);
    if (error || !std::filesystem::is_directory(folder))
        throw TOutputError("cannot write " + output.path + ": " +
                           (error ? error.message() : std::string("not a folder")));
    const std::unique_ptr<TTableFormat> format = MakeTableFormat(
        output.format, output.jsonLayout, {output.dialect, {}, false, output.batch}, output.csv);
    // Outputs are held here rather than finished table by table, so an exception in a later table
    // unwinds before any Finish.
    std::vector<std::unique_ptr<TOpenedOutput>> files;
    for (std::size_t index = 0; index < run.Tables().size(); ++index) {
        const TTableShape& table = run.Tables()[index];
        files.push_back(std::make_unique<TOpenedOutput>(
            (folder / (table.name + Extension(output))).string(), databasePath, -1));
        // Every table is cut to the same part by ShardOf; the stretch says whether that part holds
        // the table's head and tail.
        WriteTable(run, index, *format, ShardOf(table.count, output.part, output.parts), output,
                   files.back()->Sink(), progress);
    }
    for (const auto& file : files)
        file->Finish();
}

void WriteScript(const TSchemaRun& run, const TSchemaOutput& output,
                 const std::string& databasePath, const TSchemaProgress& progress) {
    TOpenedOutput opened(output.path, databasePath, output.standardOutput);
    const std::unique_ptr<TTableFormat> format = MakeTableFormat(
        output.format, output.jsonLayout, {output.dialect, {}, false, output.batch}, output.csv);
    opened.Sink().Write(SchemaScriptHead(output.dialect, run.Tables()));
    // Tables are written whole with no format head or tail; SchemaScriptHead and SchemaScriptTail
    // wrap the whole script instead.
    for (std::size_t index = 0; index < run.Tables().size(); ++index)
        WriteTable(run, index, *format, {0, run.Tables()[index].count, false, false}, output,
                   opened.Sink(), progress);
    opened.Sink().Write(SchemaScriptTail(output.dialect));
    opened.Finish();
}

// Rows made at a time for the one thread that inserts them.
constexpr std::uint64_t SqliteBlockRows = 4096;

// Into a copy of the file, table after table, which replaces the file only
// once every table is in it.
void WriteSqliteFile(const TSchemaRun& run, const TSchemaOutput& output,
                     const std::string& databasePath, const TSchemaProgress& progress) {
    // Rows go into file.WritePath(), a copy that file.Commit() puts in place of output.path after
    // the last table.
    TOutputFile file(output.path, databasePath, true);
    for (std::size_t index = 0; index < run.Tables().size(); ++index) {
        const TTableShape& table = run.Tables()[index];
        // One writer per table, each with its own transaction; output.path is only the name that
        // errors show.
        TSqliteTableWriter writer(file.WritePath(), table.name, table.columns, output.existingTable,
                                  output.path);
        std::vector<std::string_view> values(table.columns.size());
        std::vector<bool> nulls(table.columns.size());
        TBlock rows;
        TRowScratch scratch;
        // Steps SqliteBlockRows at a time: 10000 rows go as [0, 4096), [4096, 8192) and [8192,
        // 10000).
        for (std::uint64_t first = 0; first < table.count;) {
            const std::uint64_t last = std::min(table.count, first + SqliteBlockRows);
            // The block is reused and begin restarts at 0 below, so its bytes must be emptied
            // before each Rows call.
            rows.Clear();
            run.Rows(index, first, last, rows, scratch);
            std::size_t begin = 0;
            for (std::size_t at = 0; at < rows.ends.size();) {
                for (std::size_t column = 0; column < values.size(); ++column, ++at) {
                    values[column] =
                        std::string_view(rows.bytes).substr(begin, rows.ends[at] - begin);
                    nulls[column] = rows.nulls[at];
                    begin = rows.ends[at];
                }
                writer.Insert(values, nulls);
            }
            // Progress is reported once per block, with the rows inserted so far.
            if (progress)
                progress(table.name, last, table.count);
            first = last;
        }
        writer.Commit();
    }
    file.Commit();
}

} // namespace

void CheckSchemaOutput(const TSchemaOutput& output) {
    switch (output.format) {
    // Text has no per-table form, so it is refused outright.
    case TOutputFormat::Text:
        throw TUsageError("--schema writes --output csv, json or jsonl (one file per table, "
                          "-o DIR), sql or sqlite; give one");
    case TOutputFormat::Csv:
    case TOutputFormat::Json:
        if (output.path.empty())
            throw TUsageError("--schema with --output csv, json or jsonl writes one file per "
                              "table: name their folder with -o DIR");
        return;
    case TOutputFormat::Sql:
    case TOutputFormat::Sqlite:
        // SQL and SQLite outputs are each a single file, so they cannot be split into parts.
        if (output.parts > 1)
            throw TUsageError("--shard splits a schema run into one file per table and part: "
                              "use it with --output csv, json or jsonl");
        if (output.format == TOutputFormat::Sqlite && output.path.empty())
            throw TUsageError("--output sqlite needs a file: name it with -o FILE");
        return;
    }
}

void WriteSchemaRun(TSQLConnection& connection, const std::string& databasePath,
                    const TSchema& schema, const TSchemaRunSettings& settings,
                    const TSchemaOutput& output, const TSchemaProgress& progress) {
    CheckSchemaOutput(output);
    TSharedDatabase database{connection, {}};
    const TSchemaRun run(database, schema, settings, databasePath);
    switch (output.format) {
    case TOutputFormat::Csv:
    case TOutputFormat::Json:
        return WriteFolder(run, output, databasePath, progress);
    case TOutputFormat::Sql:
        return WriteScript(run, output, databasePath, progress);
    case TOutputFormat::Sqlite:
        return WriteSqliteFile(run, output, databasePath, progress);
    // Text never gets here, because CheckSchemaOutput has already thrown for it.
    case TOutputFormat::Text:
        break;
    }
}

} // namespace tavrinel::engine
