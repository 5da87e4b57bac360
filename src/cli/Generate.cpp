/*
 * Runs the command-line generator. It parses the arguments and then either prints the text the
 * parser supplies instead, adding a database line when a version was asked for, or performs a run.
 * A run picks the database from the option or from the candidate folders and caps the threads at
 * the core count. It then either lists categories or countries with row counts, or passes the
 * request to WriteRun and feeds a progress display through the output's callback. TavrinelError
 * and out-of-memory failures become an exit status and one message on the console's error stream.
 */
#include "Generate.h"

#include "DatabaseLocation.h"
#include "Options.h"
#include "Progress.h"
#include "engine/model/Errors.h"
#include "engine/output/OutputSink.h"
#include "engine/output/Write.h"
#include "engine/people/NamesDatabase.h"
#include "engine/request/Request.h"
#include "store/SQLConnection.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <optional>
#include <thread>
#include <variant>

namespace tavrinel::cli {

namespace {

using engine::TDatabaseChoice;
using engine::TNamesDatabase;
using engine::TSpelling;

// Prefix of every message this command prints.
const std::string Program = "tavrinel-generate";

// With candidates a, b and c all missing, the result has path a and searched "a, b, c". An
// explicit --database skips the search, sets the second field true and leaves searched empty.
TDatabaseChoice ChooseDatabase(const TOptions& options) {
    if (!options.database.empty())
        return {options.database, true, {}};
    const std::vector<std::filesystem::path> candidates = DatabaseCandidates(ProgramDirectory());
    std::string searched;
    for (const std::filesystem::path& candidate : candidates) {
        std::error_code error;
        // The error_code overload does not throw, so an unreadable candidate counts as missing and
        // the search goes on.
        if (std::filesystem::is_regular_file(candidate, error))
            return {candidate.string(), false, {}};
        searched += (searched.empty() ? "" : ", ") + candidate.string();
    }
    // None there: opening the first one reports the problem.
    return {candidates.front().string(), false, searched};
}

// Each row becomes "value<TAB>count<NEWLINE>", sorted by value. An empty table yields an empty
// string, because the loop is entered only when there is a first row and Next reports whether
// another one follows.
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

void Note(const TConsole& console, const std::string& message) {
    std::fprintf(console.err, "%s: %s\n", Program.c_str(), message.c_str());
    std::fflush(console.err);
}

// More threads than cores only share the cores and hold a block each.
unsigned ThreadsFor(const TOptions& options, const TConsole& console) {
    const unsigned cores =
        std::max(1u, console.cores > 0 ? console.cores : std::thread::hardware_concurrency());
    const unsigned threads = options.request.output.threads;
    if (threads == 0)
        return cores;
    if (threads <= cores)
        return threads;
    if (!options.quiet)
        Note(console, "--threads " + std::to_string(threads) + " is more than the " +
                          std::to_string(cores) + (cores == 1 ? " core" : " cores") +
                          " here; using " + std::to_string(cores));
    return cores;
}

// --quiet always wins; a terminal gets live progress; a redirected error stream gets log lines
// only with forceProgress.
TProgress::TShown ProgressShown(const TOptions& options, const TConsole& console) {
    return options.quiet           ? TProgress::TShown::Never
           : console.errIsTerminal ? TProgress::TShown::OnTerminal
           : options.forceProgress ? TProgress::TShown::AsLog
                                   : TProgress::TShown::Never;
}

// The request's output as this console takes it.
engine::TOutputRequest OutputFor(const TOptions& options, const TConsole& console) {
    engine::TOutputRequest output = options.request.output;
    // Tests hand in a stream of their own as standard output.
    output.standardOutput = fileno(console.out);
    // The count already passed through ThreadsFor, so the engine never receives more than the core
    // count.
    output.threads = ThreadsFor(options, console);
    return output;
}

// What the database holds, with row counts.
int List(const TOptions& options, const TConsole& console) {
    const engine::TOutputRequest output = OutputFor(options, console);
    TNamesDatabase database(ChooseDatabase(options), TSpelling::CommandLine);
    const std::string listed =
        database.Guarded([&] { return ListValues(database.Connection(), options.listing); });
    engine::TOpenedOutput opened(output.path, database.Path(), output.standardOutput);
    opened.Sink().Write(listed);
    opened.Finish();
    return 0;
}

// A schema is read, and its output checked, before the database is opened.
// Everything that can fail for want of data happens before the output is
// opened, so a failed run writes nothing.
int Run(const TOptions& options, const TConsole& console) {
    if (options.listing != TListing::None)
        return List(options, console);
    const engine::TRunContent content = engine::ContentOf(options.request);
    engine::TOutputRequest output = OutputFor(options, console);
    // Only a record plan is a people run; any other content is a schema run and is checked before
    // the database opens.
    const bool people = std::holds_alternative<engine::TRecordPlan>(content);
    if (!people)
        engine::CheckOutput(content, output);
    TNamesDatabase database(ChooseDatabase(options), TSpelling::CommandLine);
    // A people run shows one line for its records, a schema run one a table.
    std::optional<TProgress> progress;
    std::string shownTable;
    // What a run does once its records are made: a file is synced to disk.
    const std::string finishing =
        output.path.empty() ? "writing the last records" : "saving " + output.path;
    if (people) {
        // A people run shows one bar sized to this shard's rows: a stretch from 250 to 500 counts
        // 250.
        const engine::TStretch stretch =
            engine::ShardOf(options.request.plan.count, output.shard.part, output.shard.parts);
        progress.emplace(console.err, ProgressShown(options, console), stretch.last - stretch.first,
                         "", finishing);
    }
    // For a schema run, each call naming a different table than the last one finishes the current
    // bar and starts a new one sized to that table's rows. A people run keeps its single bar.
    output.progress = [&](const std::string& table, std::uint64_t written, std::uint64_t rows) {
        if (!people && table != shownTable) {
            if (progress)
                progress->Done();
            progress.reset();
            progress.emplace(console.err, ProgressShown(options, console), rows, table, finishing);
            shownTable = table;
        }
        progress->Written(written);
    };
    database.Guarded(
        [&] { engine::WriteRun(database.Connection(), database.Path(), content, output); });
    // Closes the last bar, or the only one, once WriteRun has returned.
    if (progress)
        progress->Done();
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
        engine::RequireNamesDatabase(connection, choice.path);
        const std::vector<std::int64_t> version =
            connection.Integers(QStringLiteral("PRAGMA user_version"));
        return "names database " + std::to_string(version.empty() ? 0 : version.front()) + " (" +
               choice.path + ")\n";
    } catch (const EDatabaseError& error) {
        return "names database: " + choice.path + ": " + error.what() + "\n";
    } catch (const engine::TRunError& error) {
        return "names database: " + std::string(error.what()) + "\n";
    }
}

void PrintError(const TConsole& console, const std::string& message) {
    std::fprintf(console.err, "%s\n", message.c_str());
    std::fflush(console.err);
}

} // namespace

// Printed text goes through an output sink on standard output and is flushed before returning 0.
// An error with an empty message exits with its status and prints nothing. bad_alloc exits with 1.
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
    } catch (const std::bad_alloc&) {
        PrintError(console, Program + ": out of memory");
        return 1;
    }
}

} // namespace tavrinel::cli
