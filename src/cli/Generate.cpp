#include "Generate.h"

#include "DatabaseLocation.h"
#include "Options.h"
#include "OutputSink.h"
#include "Progress.h"
#include "engine/Columns.h"
#include "engine/Engine.h"
#include "engine/OutputFile.h"
#include "engine/RecordSource.h"
#include "engine/RunError.h"
#include "engine/SqliteFormat.h"
#include "store/Errors.h"
#include "store/SQLConnection.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <thread>

namespace tavrinel::cli {

namespace {

using engine::TRunError;

const std::string Program = "tavrinel-generate";

struct TDatabaseChoice {
    std::string path;
    // When no database was given and none was found: where the run looked.
    std::string searched;
};

TDatabaseChoice ChooseDatabase(const TOptions& options) {
    if (!options.database.empty())
        return {options.database, {}};
    const std::vector<std::filesystem::path> candidates = DatabaseCandidates(ProgramDirectory());
    std::string searched;
    for (const std::filesystem::path& candidate : candidates) {
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error))
            return {candidate.string(), {}};
        searched += (searched.empty() ? "" : ", ") + candidate.string();
    }
    // None there: opening the first one reports the problem.
    return {candidates.front().string(), searched};
}

std::uint64_t FreshSeed() {
    std::random_device device;
    const auto now = static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
    return (std::uint64_t(device()) << 32 ^ device()) ^ now;
}

std::string ListValues(TSQLConnection& connection, TListing listing) {
    const QString query =
        listing == TListing::Categories
            ? QStringLiteral("SELECT NAME_SET AS Value, COUNT(*) AS Rows FROM RNames "
                             "GROUP BY NAME_SET ORDER BY NAME_SET")
            : QStringLiteral("SELECT Country AS Value, COUNT(*) AS Rows FROM RAddress "
                             "GROUP BY Country ORDER BY Country");
    TDataSet rows = connection.Execute(query);
    QString listed;
    for (bool more = !rows.IsEmpty(); more; more = rows.Next()) {
        listed += rows.FieldByName("Value").AsString() + QLatin1Char('\t') +
                  rows.FieldByName("Rows").AsString() + QLatin1Char('\n');
    }
    return listed.toStdString();
}

std::unique_ptr<engine::TFormat> MakeFormat(const TOptions& options,
                                            const std::vector<engine::TColumn>& columns) {
    switch (options.format) {
    case TOutputFormat::Text:
        return engine::MakeTextFormat(columns);
    case TOutputFormat::Csv:
        return engine::MakeCsvFormat(columns);
    case TOutputFormat::Json:
        return engine::MakeJsonFormat(columns);
    case TOutputFormat::Sql:
        return engine::MakeSqlFormat(columns, options.sql, options.count);
    case TOutputFormat::Sqlite:
        return engine::MakeSqliteFormat();
    case TOutputFormat::JsonLines:
        break;
    }
    return engine::MakeJsonLinesFormat(columns);
}

engine::TRecordPlan PlanOf(const TOptions& options, std::uint64_t seed) {
    engine::TRecordPlan plan;
    plan.selection = options.selection;
    plan.columns =
        options.columns.empty()
            ? engine::DefaultColumns(options.format, options.selection, options.identity.fields)
            : options.columns;
    plan.seed = seed;
    plan.count = options.count;
    plan.unique = options.unique;
    plan.ages = options.identity.ages;
    plan.asOf = options.identity.asOf;
    plan.syntheticIds = options.identity.syntheticIds;
    return plan;
}

class TFileSink final : public engine::TByteSink {
public:
    explicit TFileSink(TOutputSink& output) : output_(output) {}
    void Write(std::string_view bytes) override { output_.Write(bytes); }

private:
    TOutputSink& output_;
};

// A file named by -o is replaced only once the whole run is written, and
// never when it is the database itself.
struct TOpenedOutput {
    TOpenedOutput(const TOptions& options, const std::string& database, const TConsole& console)
        : file(options.outputFile, database),
          // Tests hand in a stream of their own as standard output.
          output(options.outputFile.empty() ? fileno(console.out) : file.Descriptor(),
                 file.Name()) {
        engine::PrepareForLargeWrites(options.outputFile.empty() ? fileno(console.out)
                                                                 : file.Descriptor());
    }
    void Finish() {
        output.Flush();
        file.Commit();
    }

    engine::TOutputFile file;
    TOutputSink output;
};

// Into a copy of the file, which replaces it only once the whole table is
// written: a run cut short leaves the file as it was.
void WriteSqlite(const TOptions& options, const engine::TRecordPlan& plan,
                 const std::string& database, const engine::TRecordSource& source,
                 const engine::TFormat& format, const engine::TStretch& stretch,
                 const engine::TWriteSettings& settings) {
    engine::TOutputFile file(options.outputFile, database, true);
    {
        engine::TSqliteTableWriter writer(file.WritePath(), options.sql.table,
                                          engine::SqlColumnsOf(plan.columns), options.existingTable,
                                          options.outputFile);
        engine::TSqliteSink sink(writer, plan.columns.size());
        engine::WriteStretch(source, format, stretch, settings, sink);
        writer.Commit();
    }
    file.Commit();
}

unsigned ThreadsFor(const TOptions& options) {
    if (options.threads > 0)
        return options.threads;
    return std::max(1u, std::thread::hardware_concurrency());
}

// Everything that can fail for want of data happens before the output is
// opened, so a failed run writes nothing.
int Run(const TOptions& options, const TConsole& console) {
    const TDatabaseChoice choice = ChooseDatabase(options);
    const std::string& database = choice.path;
    TSQLConnection connection(QString::fromStdString(database), TSQLConnection::TAccess::ReadOnly);
    const auto withHint = [&](const EDatabaseError& error) {
        const std::string hint = choice.searched.empty() ? ""
                                                         : " (looked for " + choice.searched +
                                                               "; name one with --database PATH)";
        return TRunError(database + ": " + error.what() + hint);
    };
    try {
        if (options.listing != TListing::None) {
            const std::string listed = ListValues(connection, options.listing);
            TOpenedOutput opened(options, database, console);
            opened.output.Write(listed);
            opened.Finish();
            return 0;
        }
        const engine::TRecordPlan plan =
            PlanOf(options, options.seed ? *options.seed : FreshSeed());
        const std::unique_ptr<engine::TFormat> format = MakeFormat(options, plan.columns);
        engine::TSharedDatabase shared{connection, {}};
        const engine::TRecordSource source(shared, plan, *format, database);
        const engine::TStretch stretch =
            engine::ShardOf(options.count, options.shard, options.shards);
        TProgress progress(console.err, console.errIsTerminal);
        engine::TWriteSettings settings;
        settings.threads = ThreadsFor(options);
        settings.progress = [&progress](std::uint64_t written) {
            progress.Written(written);
        };
        if (options.format == TOutputFormat::Sqlite) {
            WriteSqlite(options, plan, database, source, *format, stretch, settings);
            return 0;
        }
        TOpenedOutput opened(options, database, console);
        TFileSink sink(opened.output);
        engine::WriteStretch(source, *format, stretch, settings, sink);
        opened.Finish();
    } catch (const EDatabaseError& error) {
        throw withHint(error);
    }
    return 0;
}

// Which database a run would read, and the version of its content.
std::string DatabaseVersionLine(const TOptions& options) {
    const TDatabaseChoice choice = ChooseDatabase(options);
    if (!choice.searched.empty())
        return "names database: none found (looked for " + choice.searched + ")\n";
    try {
        TSQLConnection connection(QString::fromStdString(choice.path),
                                  TSQLConnection::TAccess::ReadOnly);
        const std::vector<std::int64_t> version =
            connection.Integers(QStringLiteral("PRAGMA user_version"));
        return "names database " + std::to_string(version.empty() ? 0 : version.front()) + " (" +
               choice.path + ")\n";
    } catch (const EDatabaseError& error) {
        return "names database: " + choice.path + ": " + error.what() + "\n";
    }
}

void PrintError(const TConsole& console, const std::string& message) {
    std::fprintf(console.err, "%s\n", message.c_str());
    std::fflush(console.err);
}

} // namespace

int RunGenerate(int argc, const char* const* argv, const TConsole& console) {
    try {
        const TCommandLine commandLine = ParseCommandLine(argc, argv);
        if (commandLine.printInstead) {
            TOutputSink output(fileno(console.out), "standard output");
            output.Write(*commandLine.printInstead);
            if (commandLine.version)
                output.Write(DatabaseVersionLine(commandLine.options));
            output.Flush();
            return 0;
        }
        return Run(commandLine.options, console);
    } catch (const TUsageError& error) {
        PrintError(console, error.what());
        return 2;
    } catch (const engine::TOutputRefused& refusal) {
        PrintError(console, Program + ": " + refusal.what());
        return 2;
    } catch (const TRunError& error) {
        PrintError(console, Program + ": " + error.what());
        return 1;
    } catch (const engine::TOutputError& error) {
        PrintError(console, Program + ": " + error.what());
        return 1;
    } catch (const engine::TSqlError& error) {
        PrintError(console, Program + ": " + error.what());
        return 1;
    } catch (const engine::TReaderGone&) {
        return 0;
    }
}

} // namespace tavrinel::cli
