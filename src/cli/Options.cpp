#include "Options.h"

#include "cli/BuildInfo.h"
#include "engine/Settings.h"
#include "generation/Choices.h"

#include <CLI/CLI.hpp>
#include <QStringList>
#include <algorithm>
#include <utility>

namespace tavrinel::cli {

namespace {

const std::string Program = "tavrinel-generate";

using engine::AgesAccepted;
using engine::Alternatives;
using engine::BatchAccepted;
using engine::CategoriesAccepted;
using engine::CountAccepted;
using engine::CountriesAccepted;
using engine::DateAccepted;
using engine::Dialects;
using engine::FieldsAccepted;
using engine::Formats;
using engine::Genders;
using engine::InformationKinds;
using engine::NameFormats;
using engine::SeedAccepted;
using engine::ShardAccepted;
using engine::ThreadsAccepted;
using engine::TWords;
using engine::WholeNumber;
using engine::WithWordsAccepted;
using engine::WordValue;
const TWords<TListing> Listings = {{"categories", TListing::Categories},
                                   {"countries", TListing::Countries}};
using engine::TField;

std::string Joined(const QStringList& values) {
    return values.join(QStringLiteral(", ")).toStdString();
}

void SetShard(TOptions& options, const std::string& text) {
    const engine::TShardPart shard = engine::ShardPartOf(text);
    options.shard = shard.part;
    options.shards = shard.parts;
}

// What each option accepts, to finish CLI11's own messages (a missing value).
std::string AcceptedFor(const std::string& option) {
    const std::pair<const char*, std::string> accepted[] = {
        {"--name-format", Alternatives(NameFormats, ", ")},
        {"--gender", Alternatives(Genders, ", ")},
        {"--category", CategoriesAccepted()},
        {"--info", Alternatives(InformationKinds, ", ")},
        {"--country", CountriesAccepted()},
        {"--count", CountAccepted},
        {"--seed", SeedAccepted},
        {"--output", Alternatives(Formats, ", ")},
        {"--list", Alternatives(Listings, ", ")},
        {"--with", WithWordsAccepted(", ")},
        {"--age", AgesAccepted},
        {"--as-of", DateAccepted},
        {"--threads", ThreadsAccepted},
        {"--dialect", Alternatives(Dialects, ", ")},
        {"--table", "a table name"},
        {"--batch", BatchAccepted},
        {"--shard", ShardAccepted},
        {"--columns", "FIELD[:NAME],... with the fields " + FieldsAccepted()},
        {"-o", "a file name"},
        {"--database", "the path of a names database"},
    };
    for (const auto& [name, values] : accepted) {
        if (option == name)
            return values;
    }
    return {};
}

// CLI11 starts the message of a missing value with the option's name.
std::string UsageMessage(const CLI::ParseError& error) {
    const std::string message = error.what();
    const std::string option = message.substr(0, message.find(':'));
    const std::string accepted = AcceptedFor(option);
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) && !accepted.empty())
        return option + " needs a value; accepted: " + accepted;
    return message + " (see --help)";
}

struct TRawOptions {
    std::string nameFormat = "full";
    std::string gender = "either";
    std::vector<std::string> categories;
    std::string info = "none";
    std::string country = "random";
    std::string count = "1";
    std::string seed;
    bool unique = false;
    std::string format = "text";
    std::string outputFile;
    std::string database;
    std::string listing;
    std::vector<std::string> identityFields;
    bool wholeIdentity = false;
    std::string ages = "18-80";
    std::string asOf;
    bool syntheticIds = false;
    std::optional<std::string> columns;
    std::string threads;
    std::string shard;
    std::string dialect = "postgresql";
    std::string table = "people";
    bool createTable = false;
    std::string batch = "500";
    bool append = false;
    bool replace = false;
};

void Declare(CLI::App& app, TRawOptions& raw) {
    app.set_version_flag("--version", Program + " " + TavrinelVersion,
                         "Print the program's version and the names database's, and exit");
    app.add_option("--name-format", raw.nameFormat, "How much of the name the name line shows")
        ->type_name(Alternatives(NameFormats, "|"))
        ->capture_default_str();
    app.add_option("--gender", raw.gender, "Gender of the names")
        ->type_name(Alternatives(Genders, "|"))
        ->capture_default_str();
    app.add_option("--category", raw.categories,
                   "Name category; repeat it or give a comma list (default: all categories)")
        ->type_name("NAME");
    app.add_option("--info", raw.info, "Address and telephone number after the name")
        ->type_name(Alternatives(InformationKinds, "|"))
        ->capture_default_str();
    app.add_option("--country", raw.country, "Country of the addresses")
        ->type_name("NAME|random")
        ->capture_default_str();
    app.add_option("--count", raw.count, "Number of records")
        ->type_name("N")
        ->capture_default_str();
    app.add_option("--seed", raw.seed,
                   "Start the random numbers here: the same seed, options and database give the "
                   "same output (default: a new seed each run)")
        ->type_name("S");
    app.add_flag("--unique", raw.unique, "No two records share a name line");
    app.add_option("--output", raw.format, "Output format")
        ->type_name(Alternatives(Formats, "|"))
        ->capture_default_str();
    app.add_option("-o", raw.outputFile, "Write to FILE instead of standard output")
        ->type_name("FILE");
    app.add_option("--database", raw.database,
                   "Names database (default: Tavrinel.sqlite in the working directory, else the "
                   "one installed with the program)")
        ->type_name("PATH");
    app.add_option("--list", raw.listing,
                   "Print the categories or countries the database holds, with row counts")
        ->type_name(Alternatives(Listings, "|"));
    app.add_option("--with", raw.identityFields,
                   "Identity fields after the others; repeat it or give a comma list")
        ->type_name(WithWordsAccepted(","));
    app.add_flag("--identity", raw.wholeIdentity, "Every identity field of --with");
    app.add_flag("--synthetic-ids", raw.syntheticIds,
                 "National identity numbers only from the series reserved for test persons, "
                 "where the country has one (Norway, Finland)");
    app.add_option("--columns", raw.columns,
                   "Choose, order and rename the fields of every format but text, e.g. "
                   "given_name:first_name,surname:last_name,email; naming a field asks for it")
        ->type_name("FIELD[:NAME],...");
    app.add_option("--threads", raw.threads,
                   "Threads that make records (default: one per core); the output is the same "
                   "for every number")
        ->type_name("N");
    app.add_option("--shard", raw.shard,
                   "Write only part K of N equal parts of the run; parts 1..N put together are "
                   "the whole run")
        ->type_name("K/N");
    app.add_option("--dialect", raw.dialect, "SQL dialect of --output sql")
        ->type_name(Alternatives(Dialects, "|"))
        ->capture_default_str();
    app.add_option("--table", raw.table, "Table of --output sql and --output sqlite")
        ->type_name("NAME")
        ->capture_default_str();
    app.add_flag("--create-table", raw.createTable,
                 "Start --output sql with a CREATE TABLE for the columns, typed");
    app.add_option("--batch", raw.batch, "Rows per INSERT of --output sql")
        ->type_name("N")
        ->capture_default_str();
    app.add_flag("--append", raw.append,
                 "With --output sqlite: add the rows to the table when the file has it");
    app.add_flag("--replace", raw.replace,
                 "With --output sqlite: drop and make the table anew when the file has it");
    app.add_option("--age", raw.ages, "Ages the birth dates give on the --as-of date")
        ->type_name("MIN-MAX")
        ->capture_default_str();
    app.add_option("--as-of", raw.asOf,
                   "Date on which the ages hold (default: today; set it for reproducible runs)")
        ->type_name("YYYY-MM-DD");
    app.footer("Categories: " + CategoriesAccepted() +
               ".\n\"English\" names are the \"Welsh\" "
               "rows, as in the window.\nCountries: " +
               Joined(CountryNames()) + ".");
}

void SetAges(engine::TPeopleFilter& people, const TRawOptions& raw) {
    people.ages = engine::AgeRangeOf(raw.ages);
    people.asOf = engine::AsOfDateOf(raw.asOf);
}

void SetDatabaseOutput(engine::TOutputRequest& output, const TRawOptions& raw) {
    engine::SetDatabaseOutput(
        output, {raw.dialect, raw.table, raw.createTable, raw.batch, raw.append, raw.replace});
    if (output.format == TOutputFormat::Sqlite && output.path.empty())
        throw TUsageError("--output sqlite writes into a database file; name it with -o FILE");
}

TOptions Interpret(const TRawOptions& raw) {
    TOptions options;
    options.nameLayout = WordValue(NameFormats, raw.nameFormat, "--name-format");
    options.people.gender = WordValue(Genders, raw.gender, "--gender");
    options.people.categories = engine::CategoryCaptionsOf(raw.categories);
    options.contact = WordValue(InformationKinds, raw.info, "--info");
    options.people.country = engine::CountryOf(raw.country);

    options.count = WholeNumber(raw.count, "--count", CountAccepted, 1);
    if (!raw.seed.empty())
        options.seed = WholeNumber(raw.seed, "--seed", SeedAccepted, 0);
    options.unique = raw.unique;
    const engine::TFormatWord format = WordValue(Formats, raw.format, "--output");
    options.output.format = format.format;
    options.output.jsonLayout = format.layout;
    options.output.path = raw.outputFile;
    options.database = raw.database;
    if (!raw.listing.empty())
        options.listing = WordValue(Listings, raw.listing, "--list");
    options.identityFields = engine::IdentityFieldsOf(raw.wholeIdentity, raw.identityFields);
    options.syntheticIds = raw.syntheticIds;
    SetAges(options.people, raw);
    if (!raw.threads.empty())
        options.threads =
            static_cast<unsigned>(WholeNumber(raw.threads, "--threads", ThreadsAccepted, 1, 1024));
    if (!raw.shard.empty())
        SetShard(options, raw.shard);
    if (raw.columns)
        options.columns = engine::ColumnsOf(*raw.columns, options.output.format);
    SetDatabaseOutput(options.output, raw);
    return options;
}

} // namespace

TCommandLine ParseCommandLine(int argc, const char* const* argv) {
    CLI::App app("Writes random names, with addresses and telephone numbers on request, from "
                 "Tavrinel's names database.",
                 Program);
    TRawOptions raw;
    Declare(app, raw);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return {{}, app.help()};
    } catch (const CLI::CallForVersion& version) {
        TCommandLine line{{}, std::string(version.what()) + "\n", true};
        // Values are stored only once parsing ends, which --version cuts short.
        const CLI::Option* database = app.get_option("--database");
        if (database->count() > 0)
            line.options.database = database->results().front();
        return line;
    } catch (const CLI::ParseError& error) {
        throw TUsageError(UsageMessage(error));
    }
    return {Interpret(raw), std::nullopt};
}

} // namespace tavrinel::cli
