/*
 * Turns an output request into a format and writes a plan's run through it, either as bytes to a
 * file or descriptor, or as rows of a SQLite table. WriteRun makes the format and the record
 * source before any output is opened, then passes the stretch to WriteStretch with a sink that is
 * either the opened output or a record sink over a table writer. Commit and Finish run only after
 * WriteStretch returns.
 */
#include "WriteRun.h"

#include "OutputSink.h"
#include "engine/formats/ValuesFormat.h"
#include "engine/people/RecordSource.h"

namespace tavrinel::engine {

namespace {

// Into a copy of the file, which replaces it only once the whole table is
// written: a run cut short leaves the file as it was.
void WriteSqlite(const TRecordSource& source, const TFormat& format, const TRecordPlan& plan,
                 const TOutputRequest& output, const std::string& databasePath,
                 const TStretch& stretch, const TWriteSettings& settings) {
    TOutputFile file(output.path, databasePath, true);
    {
        // The writer and its sink live in this inner block, so both are destroyed at its closing
        // brace, after the writer's own commit and before the file's.
        TSqliteTableWriter writer(file.WritePath(), output.sql.table, SqlColumnsOf(plan.columns),
                                  output.existingTable, output.path);
        TRecordSink sink(writer, plan.columns.size());
        WriteStretch(source, format, stretch, settings, sink);
        writer.Commit();
    }
    file.Commit();
}

} // namespace

std::unique_ptr<TFormat> MakeFormat(const TOutputRequest& output,
                                    const std::vector<TColumn>& columns, std::uint64_t count) {
    switch (output.format) {
    case TOutputFormat::Text:
        return MakeTextFormat(columns);
    case TOutputFormat::Csv:
        return MakeCsvFormat(columns, output.csv);
    case TOutputFormat::Json:
        return MakeJsonFormat(columns, output.jsonLayout);
    case TOutputFormat::Sql:
        // Only the SQL format is given the record count of the whole run.
        return MakeSqlFormat(columns, output.sql, count);
    case TOutputFormat::Sqlite:
        break;
    }
    // SQLite output, and any value outside the listed cases, gets the values format; for SQLite
    // this is the format WriteSqlite passes along with its record sink.
    return MakeValuesFormat();
}

void WriteRun(TSQLConnection& connection, const std::string& databasePath, const TRecordPlan& plan,
              const TOutputRequest& output, const TStretch& stretch,
              const TWriteSettings& settings) {
    const std::unique_ptr<TFormat> format = MakeFormat(output, plan.columns, plan.count);
    TSharedDatabase database{connection, {}};
    const TRecordSource source(database, plan, *format, databasePath);
    if (output.format == TOutputFormat::Sqlite) {
        WriteSqlite(source, *format, plan, output, databasePath, stretch, settings);
        return;
    }
    TOpenedOutput opened(output.path, databasePath, output.standardOutput);
    WriteStretch(source, *format, stretch, settings, opened.Sink());
    opened.Finish();
}

} // namespace tavrinel::engine
