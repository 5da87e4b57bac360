#include "Generate.h"

#include "DatabaseLocation.h"
#include "OutputSink.h"
#include "Progress.h"
#include "RecordDrawer.h"
#include "RowPools.h"
#include "RunError.h"
#include "engine/OutputFile.h"
#include "generation/NameSection.h"
#include "generation/PhoneNumbers.h"
#include "generation/Transliteration.h"
#include "store/Errors.h"
#include "store/SQLConnection.h"

#include <QHash>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>

namespace tavrinel::cli {

namespace {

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

std::vector<std::string> HeaderNames(const TNamePool& names, const TRowPool* addresses,
                                     const TIdentityPart* identity) {
    std::vector<std::string> header = names.valueNames;
    if (addresses)
        header.insert(header.end(), addresses->valueNames.begin(), addresses->valueNames.end());
    if (identity) {
        const std::vector<std::string> more = identity->HeaderNames();
        header.insert(header.end(), more.begin(), more.end());
    }
    return header;
}

// The identity fields a name row gives, romanised once per row.
TNameIdentityOf NameIdentities(const TOptions& options) {
    if (!options.identity.NeedsName())
        return {};
    // Setting up ICU's transform takes a while: only runs that want it pay.
    // Names recur across many rows, and each is romanised once.
    struct TRomaniser {
        TAsciiTransliterator transliterator;
        QHash<QString, std::string> known;

        const std::string& operator()(const QString& name) {
            auto found = known.find(name);
            if (found == known.end())
                found = known.insert(name, transliterator.ToAsciiWord(name));
            return *found;
        }
    };
    auto romanise = std::make_shared<TRomaniser>();
    return [romanise](const QString& given, const QString& surname) {
        return TNameIdentity{(*romanise)(given), (*romanise)(surname)};
    };
}

// The identity fields an address row gives, from the country codes of the
// database's RCountry table.
TAddressIdentityOf AddressIdentities(TSQLConnection& connection, const TIdentityPart* identity) {
    if (!identity || !identity->NeedsAddress())
        return {};
    return [codes = LoadCountryCodes(connection), identity](const QString& country,
                                                            const QString& telephone) {
        const std::string region = codes.value(country);
        return TAddressIdentity{identity->Rendered(ToE164(telephone.toStdString(), region)),
                                identity->Rendered(region)};
    };
}

void WriteRecords(const TOptions& options, const TRecordFormat& format, const TNamePool& names,
                  const TAddressPool* addresses, TIdentityPart* identity, TRecordDrawer& drawer,
                  TOutputSink& output, TProgress& progress) {
    // Address rows loaded only for identity fields name no columns of their own.
    output.Append(format.Start(HeaderNames(names, addresses, identity)));
    std::string identityText;
    for (std::uint64_t record = 0; record < options.count; ++record) {
        const TRecordDrawer::TDraw draw = drawer.Next();
        output.Append(format.RecordStart(record == 0));
        output.Append(names.parts[draw.name]);
        if (addresses)
            output.Append(addresses->parts[draw.address]);
        if (identity) {
            identityText.clear();
            identity->Append(
                identityText,
                names.identities.empty() ? TNameIdentity{} : names.identities[draw.name],
                addresses && !addresses->identities.empty() ? &addresses->identities[draw.address]
                                                            : nullptr);
            output.Append(identityText);
        }
        output.Append(format.RecordEnd());
        progress.Written(record + 1);
    }
    output.Append(format.Finish());
    output.Flush();
}

// Everything that can fail for want of data happens before the output is
// opened, so a failed run writes nothing.
int Run(const TOptions& options, const TConsole& console) {
    const TDatabaseChoice choice = ChooseDatabase(options);
    const std::string& database = choice.path;
    TSQLConnection connection(QString::fromStdString(database), TSQLConnection::TAccess::ReadOnly);
    const TRecordFormat format(options.format);
    const TSelection& selection = options.selection;

    const std::uint64_t seed = options.seed ? *options.seed : FreshSeed();
    std::optional<TIdentityPart> identity;
    if (options.identity.Any())
        identity.emplace(options.identity, options.format, seed, options.unique);

    std::string listed;
    TNamePool names;
    std::optional<TAddressPool> addresses;
    try {
        if (options.listing != TListing::None) {
            listed = ListValues(connection, options.listing);
        } else {
            names =
                LoadNames(connection, selection, format, options.unique, NameIdentities(options));
            if (selection.includeInformation || options.identity.NeedsAddress())
                addresses =
                    LoadAddresses(connection, selection, format,
                                  AddressIdentities(connection, identity ? &*identity : nullptr));
        }
    } catch (const EDatabaseError& error) {
        const std::string hint = choice.searched.empty() ? ""
                                                         : " (looked for " + choice.searched +
                                                               "; name one with --database PATH)";
        throw TRunError(database + ": " + error.what() + hint);
    }
    const TAddressPool* const addressPool = addresses ? &*addresses : nullptr;
    std::optional<TRecordDrawer> drawer;
    if (options.listing == TListing::None) {
        RequireChosenCategories(selection, names, database);
        RequireRows(names, addressPool, selection, database);
        drawer.emplace(names, addressPool, seed, options.unique, options.count);
    }

    // A file named by -o is replaced only once the whole run is written, and
    // never when it is the database itself.
    engine::TOutputFile file(options.outputFile, database);
    // Tests hand in a stream of their own as standard output.
    const int descriptor = options.outputFile.empty() ? fileno(console.out) : file.Descriptor();
    engine::PrepareForLargeWrites(descriptor);
    TOutputSink output(descriptor, file.Name());
    if (options.listing != TListing::None) {
        output.Append(listed);
        output.Flush();
        file.Commit();
        return 0;
    }
    TProgress progress(console.err, console.errIsTerminal);
    WriteRecords(options, format, names, addressPool, identity ? &*identity : nullptr, *drawer,
                 output, progress);
    file.Commit();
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
            TOutputSink output(fileno(console.out), "standard output");
            output.Append(*commandLine.printInstead);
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
    } catch (const engine::TReaderGone&) {
        return 0;
    }
}

} // namespace tavrinel::cli
