#include "Generate.h"

#include "DatabaseLocation.h"
#include "Options.h"
#include "Progress.h"
#include "engine/model/Errors.h"
#include "engine/output/OutputSink.h"
#include "engine/output/SchemaWrite.h"
#include "engine/output/WriteRun.h"
#include "engine/people/NamesDatabase.h"
#include "engine/request/DefaultColumns.h"
#include "engine/schema/SchemaFile.h"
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

using engine::RequireNamesDatabase;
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

engine::TRecordPlan PlanOf(const TOptions& options, std::uint64_t seed) {
    engine::TRecordPlan plan;
    plan.people = options.people;
    plan.nameLayout = options.nameLayout;
    plan.columns =
        options.columns.empty()
            ? engine::DefaultColumns(options.output.format, options.contact, options.identityFields)
            : options.columns;
    plan.seed = seed;
    plan.count = options.count;
    plan.unique = options.unique;
    plan.syntheticIds = options.syntheticIds;
    plan.uniqueFields = options.uniqueFields;
    return plan;
}

void Note(const TConsole& console, const std::string& message) {
    std::fprintf(console.err, "%s: %s\n", Program.c_str(), message.c_str());
    std::fflush(console.err);
}

// More threads than cores only share the cores and hold a block each.
unsigned ThreadsFor(const TOptions& options, const TConsole& console) {
    const unsigned cores =
        std::max(1u, console.cores > 0 ? console.cores : std::thread::hardware_concurrency());
    if (options.threads == 0)
        return cores;
    if (options.threads <= cores)
        return options.threads;
    if (!options.quiet)
        Note(console, "--threads " + std::to_string(options.threads) + " is more than the " +
                          std::to_string(cores) + (cores == 1 ? " core" : " cores") +
                          " here; using " + std::to_string(cores));
    return cores;
}

// The database's failure, with where the run looked when none was named.
TRunError DatabaseFailure(const TDatabaseChoice& choice, const EDatabaseError& error) {
    const std::string hint = choice.searched.empty() ? ""
                                                     : " (looked for " + choice.searched +
                                                           "; name one with --database PATH)";
    return TRunError(choice.path + ": " + error.what() + hint);
}

TProgress::TShown ProgressShown(const TOptions& options, const TConsole& console) {
    return options.quiet           ? TProgress::TShown::Never
           : console.errIsTerminal ? TProgress::TShown::OnTerminal
           : options.forceProgress ? TProgress::TShown::AsLog
                                   : TProgress::TShown::Never;
}

engine::TSchemaOutput SchemaOutputOf(const TOptions& options, const TConsole& console) {
    engine::TSchemaOutput output;
    output.format = options.output.format;
    output.jsonLayout = options.output.jsonLayout;
    output.dialect = options.output.sql.dialect;
    output.batch = options.output.sql.batch;
    output.csv = options.output.csv;
    output.existingTable = options.output.existingTable;
    output.path = options.output.path;
    output.standardOutput = fileno(console.out);
    output.threads = ThreadsFor(options, console);
    output.part = options.shard;
    output.parts = options.shards;
    return output;
}

// The schema is read, and the output checked, before the database is opened.
int RunSchema(const TOptions& options, const TConsole& console) {
    const engine::TSchema schema = engine::ReadSchemaFile(options.schema);
    const engine::TSchemaOutput output = SchemaOutputOf(options, console);
    engine::CheckSchemaOutput(output);
    engine::TSchemaRunSettings settings;
    settings.seed = options.seed ? *options.seed : schema.seed ? *schema.seed : FreshSeed();
    settings.asOf = options.asOfGiven || !schema.asOf ? options.people.asOf : *schema.asOf;
    settings.countScale = options.countScale;
    const TDatabaseChoice choice = ChooseDatabase(options);
    TSQLConnection connection(QString::fromStdString(choice.path),
                              TSQLConnection::TAccess::ReadOnly);
    std::optional<TProgress> progress;
    std::string shownTable;
    const auto showProgress = [&](const std::string& table, std::uint64_t written,
                                  std::uint64_t rows) {
        if (table != shownTable) {
            progress.reset();
            progress.emplace(console.err, ProgressShown(options, console), rows, table);
            shownTable = table;
        }
        progress->Written(written);
    };
    try {
        RequireNamesDatabase(connection, choice.path,
                             options.database.empty() ? "; name one with --database PATH" : "");
        engine::WriteSchemaRun(connection, choice.path, schema, settings, output, showProgress);
    } catch (const EDatabaseError& error) {
        throw DatabaseFailure(choice, error);
    }
    return 0;
}

// Everything that can fail for want of data happens before the output is
// opened, so a failed run writes nothing.
int Run(const TOptions& options, const TConsole& console) {
    if (!options.schema.empty())
        return RunSchema(options, console);
    const TDatabaseChoice choice = ChooseDatabase(options);
    const std::string& database = choice.path;
    TSQLConnection connection(QString::fromStdString(database), TSQLConnection::TAccess::ReadOnly);
    try {
        RequireNamesDatabase(connection, database,
                             options.database.empty() ? "; name one with --database PATH" : "");
        // Tests hand in a stream of their own as standard output.
        engine::TOutputRequest output = options.output;
        output.standardOutput = fileno(console.out);
        if (options.listing != TListing::None) {
            const std::string listed = ListValues(connection, options.listing);
            engine::TOpenedOutput opened(output.path, database, output.standardOutput);
            opened.Sink().Write(listed);
            opened.Finish();
            return 0;
        }
        const engine::TRecordPlan plan =
            PlanOf(options, options.seed ? *options.seed : FreshSeed());
        const engine::TStretch stretch =
            engine::ShardOf(options.count, options.shard, options.shards);
        TProgress progress(console.err, ProgressShown(options, console),
                           stretch.last - stretch.first);
        engine::TWriteSettings settings;
        settings.threads = ThreadsFor(options, console);
        settings.progress = [&progress](std::uint64_t written) {
            progress.Written(written);
        };
        engine::WriteRun(connection, database, plan, output, stretch, settings);
    } catch (const EDatabaseError& error) {
        throw DatabaseFailure(choice, error);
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
        RequireNamesDatabase(connection, choice.path);
        const std::vector<std::int64_t> version =
            connection.Integers(QStringLiteral("PRAGMA user_version"));
        return "names database " + std::to_string(version.empty() ? 0 : version.front()) + " (" +
               choice.path + ")\n";
    } catch (const EDatabaseError& error) {
        return "names database: " + choice.path + ": " + error.what() + "\n";
    } catch (const TRunError& error) {
        return "names database: " + std::string(error.what()) + "\n";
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
            engine::TOutputSink output(fileno(console.out), "standard output");
            output.Write(*commandLine.printInstead);
            if (commandLine.version)
                output.Write(DatabaseVersionLine(commandLine.options));
            output.Flush();
            return 0;
        }
        return Run(commandLine.options, console);
    } catch (const TavrinelError& error) {
        // A reader that went away leaves nothing to say.
        if (*error.what() != '\0')
            PrintError(console, Program + ": " + error.what());
        return error.Status();
    }
}

} // namespace tavrinel::cli
