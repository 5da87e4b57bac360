#include "Generate.h"

#include "DatabaseLocation.h"
#include "OutputSink.h"
#include "Progress.h"
#include "RecordDrawer.h"
#include "RowPools.h"
#include "RunError.h"
#include "generation/NameSection.h"
#include "store/Errors.h"
#include "store/SQLConnection.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>

namespace tavrinel::cli {

namespace {

const std::string Program = "tavrinel-generate";

struct TFileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, TFileCloser>;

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

// Every chosen category must have rows of the chosen gender.
void RequireChosenCategories(const TSelection& selection, const TNamePool& names,
                             const std::string& database) {
    for (const QString& caption : selection.categories) {
        if (names.nameSets.contains(NameSetOf(caption)))
            continue;
        const std::string gender = selection.gender == TGender::Male     ? " male"
                                   : selection.gender == TGender::Female ? " female"
                                                                         : "";
        throw TRunError("the database " + database + " holds no" + gender +
                        " names of the category \"" + caption.toStdString() + "\"");
    }
}

void RequireRows(const TNamePool& names, const TRowPool* addresses, const TSelection& selection,
                 const std::string& database) {
    if (names.parts.empty())
        throw TRunError("the database " + database + " holds no names matching these choices");
    if (addresses && addresses->parts.empty()) {
        const std::string where =
            selection.countryIndex == 0 ? "" : " in " + selection.country.toStdString();
        throw TRunError("the database " + database + " holds no addresses" + where);
    }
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

std::vector<std::string> HeaderNames(const TNamePool& names, const TRowPool* addresses) {
    std::vector<std::string> header = names.valueNames;
    if (addresses)
        header.insert(header.end(), addresses->valueNames.begin(), addresses->valueNames.end());
    return header;
}

void WriteRecords(const TOptions& options, const TRecordFormat& format, const TNamePool& names,
                  const TRowPool* addresses, TRecordDrawer& drawer, TOutputSink& output,
                  TProgress& progress) {
    output.Append(format.Start(HeaderNames(names, addresses)));
    for (std::uint64_t record = 0; record < options.count; ++record) {
        const TRecordDrawer::TDraw draw = drawer.Next();
        output.Append(format.RecordStart(record == 0));
        output.Append(names.parts[draw.name]);
        if (addresses)
            output.Append(addresses->parts[draw.address]);
        output.Append(format.RecordEnd());
        progress.Written(record + 1);
    }
    output.Append(format.Finish());
    output.Flush();
}

// Opens the output only once everything else has succeeded, so that a failed
// run leaves no file behind.
FileHandle OpenOutput(const std::string& path) {
    FileHandle file(std::fopen(path.c_str(), "wb"));
    if (!file)
        throw TRunError("cannot write " + path + ": " + std::strerror(errno));
    return file;
}

// Everything that can fail for want of data happens before the output is
// opened, so a failed run writes nothing.
int Run(const TOptions& options, const TConsole& console) {
    const TDatabaseChoice choice = ChooseDatabase(options);
    const std::string& database = choice.path;
    TSQLConnection connection(QString::fromStdString(database), TSQLConnection::TAccess::ReadOnly);
    const TRecordFormat format(options.format);
    const TSelection& selection = options.selection;

    std::string listed;
    TNamePool names;
    std::optional<TRowPool> addresses;
    try {
        if (options.listing != TListing::None) {
            listed = ListValues(connection, options.listing);
        } else {
            names = LoadNames(connection, selection, format, options.unique);
            if (selection.includeInformation)
                addresses = LoadAddresses(connection, selection, format);
        }
    } catch (const EDatabaseError& error) {
        const std::string hint = choice.searched.empty() ? ""
                                                         : " (looked for " + choice.searched +
                                                               "; name one with --database PATH)";
        throw TRunError(database + ": " + error.what() + hint);
    }
    const TRowPool* const addressPool = addresses ? &*addresses : nullptr;
    std::optional<TRecordDrawer> drawer;
    if (options.listing == TListing::None) {
        RequireChosenCategories(selection, names, database);
        RequireRows(names, addressPool, selection, database);
        drawer.emplace(names, addressPool, options.seed ? *options.seed : FreshSeed(),
                       options.unique, options.count);
    }

    FileHandle file;
    if (!options.outputFile.empty())
        file = OpenOutput(options.outputFile);
    TOutputSink output(file ? file.get() : console.out,
                       options.outputFile.empty() ? "standard output" : options.outputFile);
    if (options.listing != TListing::None) {
        output.Append(listed);
        output.Flush();
        return 0;
    }
    TProgress progress(console.err, console.errIsTerminal);
    WriteRecords(options, format, names, addressPool, *drawer, output, progress);
    return 0;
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
            TOutputSink output(console.out, "standard output");
            output.Append(*commandLine.printInstead);
            output.Flush();
            return 0;
        }
        return Run(commandLine.options, console);
    } catch (const TUsageError& error) {
        PrintError(console, error.what());
        return 2;
    } catch (const TRunError& error) {
        PrintError(console, Program + ": " + error.what());
        return 1;
    } catch (const TReaderGone&) {
        return 0;
    }
}

} // namespace tavrinel::cli
