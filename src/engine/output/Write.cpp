#include "Write.h"

#include "OrderedWriter.h"
#include "OutputSink.h"
#include "RecordTarget.h"
#include "engine/people/RecordSource.h"
#include "engine/people/RowTable.h"

#include <filesystem>
#include <memory>

namespace tavrinel::engine {

namespace {

// What the writers need of a run: its tables, parents first, and for each a
// maker of its rows in the format the writer gives.
class TRunTables {
public:
    virtual ~TRunTables() = default;
    const std::vector<TTableShape>& Shapes() const { return shapes_; }
    // The maker of table `table`'s rows in `format`, which outlives it.
    virtual TBlockMaker Maker(std::size_t table, const TFormat& format) const = 0;

protected:
    std::vector<TTableShape> shapes_;
};

// A people run: one table, whose record source renders its rows in the
// output's format as it reads them, so each run has one format.
class TPeopleTables final : public TRunTables {
public:
    TPeopleTables(TSharedDatabase& database, const TRecordPlan& plan, const TOutputRequest& output,
                  const std::string& databasePath) {
        shapes_.push_back(PeopleTableShape(output.settings.sql.table, plan.count, plan.columns));
        format_ = output.format->target == TFormatTarget::Database
                      ? MakeValuesFormat(plan.columns.size())
                      : output.format->make(shapes_.front(), output.settings);
        source_ = std::make_unique<TRecordSource>(database, plan, *format_, databasePath);
    }

    const TFormat& Format() const { return *format_; }
    TBlockMaker Maker(std::size_t, const TFormat&) const override {
        return [this](TBlock& block, std::uint64_t first, std::uint64_t last) {
            source_->Append(block, first, last);
        };
    }

private:
    std::unique_ptr<TFormat> format_;
    std::unique_ptr<TRecordSource> source_;
};

// A schema run: its rows come as values, which the format then writes.
class TSchemaTables final : public TRunTables {
public:
    TSchemaTables(TSharedDatabase& database, const TSchemaJob& job, const std::string& databasePath)
        : rows_(database, job.schema, job.settings, databasePath) {
        shapes_ = rows_.Tables();
    }

    TBlockMaker Maker(std::size_t table, const TFormat& format) const override {
        const std::size_t columns = shapes_[table].columns.size();
        if (format.SeparateValues())
            return [this, table](TBlock& block, std::uint64_t first, std::uint64_t last) {
                TRowScratch scratch;
                rows_.Rows(table, first, last, block, scratch);
            };
        return [this, table, columns, &format](TBlock& block, std::uint64_t first,
                                               std::uint64_t last) {
            TRowScratch scratch;
            TBlock rows;
            rows_.Rows(table, first, last, rows, scratch);
            for (std::uint64_t row = first; row < last; ++row)
                format.AppendRow(block.bytes, rows, static_cast<std::size_t>(row - first) * columns,
                                 row);
        };
    }

private:
    TSchemaRows rows_;
};

// Rows [stretch.first, stretch.last) of table `index`, on the output's
// threads, with the table's head and tail where the stretch holds its ends.
void WriteTable(const TRunTables& tables, std::size_t index, const TFormat& format,
                const TStretch& stretch, const TOutputRequest& output, TBlockSink& sink) {
    const TTableShape& table = tables.Shapes()[index];
    if (stretch.head)
        sink.Write(format.Head());
    TWriteSettings settings;
    settings.threads = output.threads;
    if (output.progress)
        settings.progress = [&](std::uint64_t written) {
            output.progress(table.name, written, stretch.last - stretch.first);
        };
    WriteBlocks(tables.Maker(index, format), stretch, settings, sink);
    if (stretch.tail)
        sink.Write(format.Tail());
}

// Every table one after another in one stream: a people run's shard with the
// stream's opening and closing where it holds the run's ends, or a schema's
// whole script.
void WriteStream(const TRunTables& tables, const std::vector<const TFormat*>& formats,
                 const std::vector<TStretch>& stretches, const TOutputRequest& output,
                 const std::string& databasePath) {
    TOpenedOutput opened(output.path, databasePath, output.standardOutput);
    if (stretches.front().head)
        opened.Sink().Write(output.format->StreamHead(tables.Shapes(), output.settings));
    for (std::size_t index = 0; index < formats.size(); ++index)
        WriteTable(tables, index, *formats[index], stretches[index], output, opened.Sink());
    if (stretches.back().tail)
        opened.Sink().Write(output.format->StreamTail(output.settings));
    opened.Finish();
}

// A folder of one file per table, each in place only once all are written.
void WriteFolder(const TRunTables& tables, const std::vector<const TFormat*>& formats,
                 const TOutputRequest& output, const std::string& databasePath) {
    const std::filesystem::path folder(output.path);
    TOutputFolder made(output.path);
    std::vector<std::unique_ptr<TOpenedOutput>> files;
    for (std::size_t index = 0; index < formats.size(); ++index) {
        const TTableShape& table = tables.Shapes()[index];
        files.push_back(std::make_unique<TOpenedOutput>(
            (folder / (table.name + std::string(output.format->extension))).string(), databasePath,
            -1));
        WriteTable(tables, index, *formats[index],
                   ShardOf(table.count, output.shard.part, output.shard.parts), output,
                   files.back()->Sink());
    }
    for (const auto& file : files)
        file->Finish();
    made.Keep();
}

// Into a copy of the file, table after table, which replaces the file only
// once every table is in it: a run cut short leaves the file as it was.
void WriteDatabase(const TRunTables& tables, const std::vector<const TFormat*>& formats,
                   const std::vector<TStretch>& stretches, const TOutputRequest& output,
                   const std::string& databasePath) {
    TOutputFile file(output.path, databasePath, true);
    for (std::size_t index = 0; index < formats.size(); ++index) {
        const TTableShape& table = tables.Shapes()[index];
        TSqliteTableWriter writer(file.WritePath(), table.name, table.columns, output.existingTable,
                                  output.path);
        TRecordSink sink(writer, table.columns.size());
        WriteTable(tables, index, *formats[index], stretches[index], output, sink);
        writer.Commit();
    }
    file.Commit();
}

} // namespace

void CheckOutput(const TRunContent& content, const TOutputRequest& output) {
    const TFormatEntry& format = *output.format;
    const bool database = format.target == TFormatTarget::Database;
    if (std::holds_alternative<TRecordPlan>(content)) {
        if (database && output.path.empty())
            throw TUsageError("--output " + std::string(format.word) +
                              " writes into a database file; name it with -o FILE");
        return;
    }
    if (format.windowLayout)
        throw TUsageError(
            "--schema writes --output " +
            FormatWords([](const TFormatEntry& f) { return f.tablePerFile; }, ", ", " or ") +
            " (one file per table, -o DIR), " +
            FormatWords([](const TFormatEntry& f) { return !f.tablePerFile && !f.windowLayout; },
                        ", ", " or ") +
            "; give one");
    if (format.tablePerFile) {
        if (output.path.empty())
            throw TUsageError(
                "--schema with --output " +
                FormatWords([](const TFormatEntry& f) { return f.tablePerFile; }, ", ", " or ") +
                " writes one file per table: name their folder with -o DIR");
        return;
    }
    if (output.shard.parts > 1)
        throw TUsageError(
            "--shard splits a schema run into one file per table and part: use it with "
            "--output " +
            FormatWords([](const TFormatEntry& f) { return f.tablePerFile; }, ", ", " or "));
    if (database && output.path.empty())
        throw TUsageError("--output " + std::string(format.word) +
                          " needs a file: name it with -o FILE");
}

void WriteRun(TSQLConnection& connection, const std::string& databasePath,
              const TRunContent& content, const TOutputRequest& output) {
    CheckOutput(content, output);
    TSharedDatabase database{connection, {}};
    std::unique_ptr<TRunTables> tables;
    // One format a table; a people run's is its record source's own.
    std::vector<std::unique_ptr<TFormat>> owned;
    std::vector<const TFormat*> formats;
    std::vector<TStretch> stretches;
    if (const auto* plan = std::get_if<TRecordPlan>(&content)) {
        auto people = std::make_unique<TPeopleTables>(database, *plan, output, databasePath);
        formats.push_back(&people->Format());
        stretches.push_back(ShardOf(plan->count, output.shard.part, output.shard.parts));
        tables = std::move(people);
    } else {
        const auto& job = std::get<TSchemaJob>(content);
        TFormatSettings settings = output.settings;
        // A schema's script creates its tables, and its JSON is spaced.
        settings.sql.createTable = true;
        settings.jsonSpacing = TJsonSpacing::Spaced;
        tables = std::make_unique<TSchemaTables>(database, job, databasePath);
        for (const TTableShape& table : tables->Shapes()) {
            owned.push_back(output.format->target == TFormatTarget::Database
                                ? MakeValuesFormat(table.columns.size())
                                : output.format->make(table, settings));
            formats.push_back(owned.back().get());
            stretches.push_back({0, table.count, true, true});
        }
        if (output.format->target == TFormatTarget::Stream && !output.format->tablePerFile) {
            TOutputRequest script = output;
            script.settings = settings;
            return WriteStream(*tables, formats, stretches, script, databasePath);
        }
        if (output.format->tablePerFile)
            return WriteFolder(*tables, formats, output, databasePath);
    }
    if (output.format->target == TFormatTarget::Database)
        return WriteDatabase(*tables, formats, stretches, output, databasePath);
    WriteStream(*tables, formats, stretches, output, databasePath);
}

} // namespace tavrinel::engine
