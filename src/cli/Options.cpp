#include "Options.h"

#include "cli/BuildInfo.h"
#include "engine/request/Settings.h"
#include "generation/Choices.h"

#include <CLI/CLI.hpp>
#include <QStringList>
#include <algorithm>
#include <cctype>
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
using engine::DelimiterAccepted;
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
        {"--csv-delimiter", DelimiterAccepted},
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

// Letters to change, add or remove to turn one word into the other.
std::size_t EditDistance(std::string_view from, std::string_view to) {
    std::vector<std::size_t> row(to.size() + 1);
    for (std::size_t j = 0; j <= to.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= from.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= to.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min(
                {row[j] + 1, row[j - 1] + 1, diagonal + (from[i - 1] == to[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[to.size()];
}

// The option a mistyped one most likely meant: a slip of a letter or two, or
// the start of a longer name; empty when none is close.
std::string ClosestOption(const CLI::App& app, const std::string& typed) {
    std::string closest;
    std::size_t best = 3;
    for (const CLI::Option* option : app.get_options()) {
        for (const std::string& name : option->get_lnames()) {
            const std::string candidate = "--" + name;
            const std::size_t distance = candidate.rfind(typed, 0) == 0 && typed.size() > 3
                                             ? 1
                                             : EditDistance(typed, candidate);
            if (distance < best) {
                best = distance;
                closest = candidate;
            }
        }
    }
    return closest;
}

bool LooksLikeOption(const std::string& argument) {
    return argument.size() > 1 && argument[0] == '-' &&
           !(std::isdigit(static_cast<unsigned char>(argument[1])) != 0);
}

// What CLI11 left over: an option it does not know, or a word no option took.
[[noreturn]] void RejectLeftOver(const CLI::App& app, const std::vector<std::string>& leftOver) {
    for (const std::string& argument : leftOver) {
        if (!LooksLikeOption(argument))
            continue;
        const std::string typed = argument.substr(0, argument.find('='));
        const std::string closest = ClosestOption(app, typed);
        throw TUsageError("unknown option " + typed +
                          (closest.empty() ? "; see --help" : "; did you mean " + closest + "?"));
    }
    throw TUsageError("\"" + leftOver.front() +
                      "\" is not an option or the value of one; see --help");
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
    std::vector<std::string> uniqueFields;
    std::optional<std::string> columns;
    std::string threads;
    std::string shard;
    // --dialect, --table, --create-table, --batch, --append and --replace.
    engine::TDatabaseOutputWords sqlOutput;
    std::string csvDelimiter = ",";
    bool csvByteOrderMark = false;
    bool quiet = false;
    bool progress = false;
    std::string schema;
    std::string countScale;
    // The options the command line gave, each once, by their name ("--count", "-o").
    std::vector<std::string> given;

    bool Gave(std::string_view option) const {
        return std::find(given.begin(), given.end(), option) != given.end();
    }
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
    app.add_option("--unique-fields", raw.uniqueFields,
                   "Fields no two records share, while names may repeat: e-mail addresses and "
                   "user names get a number after the name, identity numbers and telephone "
                   "numbers are dealt from their country's numbers; repeat it or give a comma "
                   "list")
        ->type_name("email,username,national-id,bank-account,phone");
    app.add_option("--columns", raw.columns,
                   "Choose, order and rename the fields of every format but text, e.g. "
                   "given_name:first_name,surname:last_name,email; naming a field asks for it")
        ->type_name("FIELD[:NAME],...");
    app.add_option("--threads", raw.threads,
                   "Threads that make records (default and most: one per core); the output is "
                   "the same for every number")
        ->type_name("N");
    app.add_option("--shard", raw.shard,
                   "Write only part K of N equal parts of the run; parts 1..N put together are "
                   "the whole run")
        ->type_name("K/N");
    app.add_option("--dialect", raw.sqlOutput.dialect, "SQL dialect of --output sql")
        ->type_name(Alternatives(Dialects, "|"))
        ->capture_default_str();
    app.add_option("--table", raw.sqlOutput.table, "Table of --output sql and --output sqlite")
        ->type_name("NAME")
        ->capture_default_str();
    app.add_flag("--create-table", raw.sqlOutput.createTable,
                 "Start --output sql with a CREATE TABLE for the columns, typed");
    app.add_option("--batch", raw.sqlOutput.batch, "Rows per INSERT of --output sql")
        ->type_name("N")
        ->capture_default_str();
    app.add_flag("--append", raw.sqlOutput.append,
                 "With --output sqlite: add the rows to the table when the file has it");
    app.add_flag("--replace", raw.sqlOutput.replace,
                 "With --output sqlite: drop and make the table anew when the file has it");
    app.add_option("--age", raw.ages, "Ages the birth dates give on the --as-of date")
        ->type_name("MIN-MAX")
        ->capture_default_str();
    app.add_option("--as-of", raw.asOf,
                   "Date on which the ages hold (default: today; set it for reproducible runs)")
        ->type_name("YYYY-MM-DD");
    app.add_option("--csv-delimiter", raw.csvDelimiter,
                   "Field delimiter of --output csv: one character, e.g. ';' or \\t for a tab")
        ->type_name("C")
        ->capture_default_str();
    app.add_flag("--csv-bom", raw.csvByteOrderMark,
                 "Start --output csv with a UTF-8 byte order mark, for spreadsheets that want one");
    app.add_option("--schema", raw.schema,
                   "Write the related tables of a YAML schema file (see the manual)")
        ->option_text("FILE");
    app.add_option("--count-scale", raw.countScale,
                   "Multiply every --schema table's count by X (0.001, 10, ...)")
        ->option_text("X");
    app.add_flag("--quiet", raw.quiet, "No progress line and no notes on standard error");
    app.add_flag("--progress", raw.progress,
                 "Show the progress of long runs even where standard error is not a terminal "
                 "(a log): a line a second");
    app.footer("An option given twice takes its last value; --category and --with add up.\n"
               "Categories: " +
               CategoriesAccepted() +
               ".\n\"English\" names are the \"Welsh\" "
               "rows, as in the window.\nCountries: " +
               Joined(CountryNames()) +
               ".\nExit status: 0 done (also when a reader such as `head` stops reading);\n"
               "1 the database or the output failed, --unique found too few names, or a\n"
               "  country's numbers cannot keep a --unique-fields field unique;\n"
               "2 a bad command line, options that change nothing, an --as-of the run cannot "
               "give\n  birth dates for, a --schema file that cannot be used, or an output that "
               "is the\n  names database;\n"
               "130 stopped by SIGINT (Ctrl+C), 143 stopped by SIGTERM: the output file stays as "
               "it was.");
    // The last value wins, as in most tools; lists add up.
    for (CLI::Option* option : app.get_options()) {
        if (option->get_items_expected_max() == 1)
            option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    }
}

void SetAges(engine::TPeopleFilter& people, const TRawOptions& raw) {
    people.ages = engine::AgeRangeOf(raw.ages);
    people.asOf = engine::AsOfDateOf(raw.asOf);
}

void SetDatabaseOutput(engine::TOutputRequest& output, const TRawOptions& raw) {
    engine::SetDatabaseOutput(output, raw.sqlOutput);
    if (output.format == TOutputFormat::Sqlite && output.path.empty())
        throw TUsageError("--output sqlite writes into a database file; name it with -o FILE");
}

// The columns the run writes.
std::vector<engine::TColumn> WrittenColumns(const TOptions& options) {
    return options.columns.empty() ? engine::DefaultColumns(options.output.format, options.contact,
                                                            options.identityFields)
                                   : options.columns;
}

// A schema says which people and columns each table has, and how many rows.
void RefuseIdleSchemaOptions(const TOptions& options, const TRawOptions& raw) {
    static const std::vector<std::string_view> Used = {
        "--schema",   "--count-scale", "--seed",     "--as-of", "--output", "-o",
        "--database", "--quiet",       "--progress", "--shard", "--threads"};
    const std::vector<std::pair<std::string_view, TOutputFormat>> ForFormat = {
        {"--dialect", TOutputFormat::Sql},       {"--batch", TOutputFormat::Sql},
        {"--append", TOutputFormat::Sqlite},     {"--replace", TOutputFormat::Sqlite},
        {"--csv-delimiter", TOutputFormat::Csv}, {"--csv-bom", TOutputFormat::Csv}};
    for (const std::string& option : raw.given) {
        if (std::find(Used.begin(), Used.end(), option) != Used.end())
            continue;
        const auto format = std::find_if(ForFormat.begin(), ForFormat.end(),
                                         [&](const auto& entry) { return entry.first == option; });
        if (format == ForFormat.end())
            throw TUsageError(option + " changes nothing with --schema, whose file says what "
                                       "each table holds; leave it out");
        if (format->second != options.output.format)
            throw TUsageError(option + " changes nothing with --output " + raw.format +
                              "; leave it out");
    }
    if (raw.quiet && raw.progress)
        throw TUsageError("--quiet and --progress exclude each other; choose one");
}

double CountScaleOf(const std::string& text) {
    char* end = nullptr;
    const double scale = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(scale > 0) || !(scale <= 1e12))
        throw TUsageError("--count-scale \"" + text +
                          "\" is not a number above 0 (such as 0.01, 1 or 100)");
    return scale;
}

// Options that would change nothing in this run are refused, so that no one
// believes they did.
void RefuseIdleOptions(const TOptions& options, const TRawOptions& raw) {
    if (raw.Gave("-o") && raw.outputFile.empty())
        throw TUsageError("-o \"\" names no file; leave -o out to write to standard output");
    if (options.listing != TListing::None) {
        for (const std::string& option : raw.given) {
            if (option != "--list" && option != "--database" && option != "-o" &&
                option != "--quiet")
                throw TUsageError(option + " changes nothing with --list, which prints what the "
                                           "database holds; leave it out");
        }
        return;
    }
    if (!options.schema.empty())
        return RefuseIdleSchemaOptions(options, raw);
    if (raw.Gave("--count-scale"))
        throw TUsageError("--count-scale multiplies the counts of a --schema file's tables; "
                          "give --schema FILE or leave it out");
    engine::RefuseIdleOptions({options.output.format, WrittenColumns(options),
                               !options.columns.empty(), !options.people.country.empty(),
                               raw.given});
    if (raw.quiet && raw.progress)
        throw TUsageError("--quiet and --progress exclude each other; choose one");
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
    options.uniqueFields = engine::UniqueFieldsOf(raw.uniqueFields);
    SetAges(options.people, raw);
    if (!raw.threads.empty())
        options.threads =
            static_cast<unsigned>(WholeNumber(raw.threads, "--threads", ThreadsAccepted, 1, 1024));
    if (!raw.shard.empty())
        SetShard(options, raw.shard);
    if (raw.columns)
        options.columns = engine::ColumnsOf(*raw.columns, options.output.format);
    SetDatabaseOutput(options.output, raw);
    options.output.csv.delimiter = engine::CsvDelimiterOf(raw.csvDelimiter);
    options.output.csv.byteOrderMark = raw.csvByteOrderMark;
    options.quiet = raw.quiet;
    options.forceProgress = raw.progress;
    options.schema = raw.schema;
    if (raw.Gave("--schema") && raw.schema.empty())
        throw TUsageError("--schema \"\" names no file");
    if (!raw.countScale.empty())
        options.countScale = CountScaleOf(raw.countScale);
    options.asOfGiven = raw.Gave("--as-of");
    RefuseIdleOptions(options, raw);
    engine::RefuseUniqueFieldsNotWritten(options.uniqueFields, WrittenColumns(options));
    return options;
}

} // namespace

TCommandLine ParseCommandLine(int argc, const char* const* argv) {
    CLI::App app("Writes random names, with addresses and telephone numbers on request, from "
                 "Tavrinel's names database.",
                 Program);
    TRawOptions raw;
    Declare(app, raw);
    // Left-over words are answered below, in the program's own words.
    app.allow_extras();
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
    if (!app.remaining().empty())
        RejectLeftOver(app, app.remaining());
    for (const CLI::Option* option : app.get_options()) {
        if (option->count() > 0)
            raw.given.push_back(option->get_name());
    }
    return {Interpret(raw), std::nullopt};
}

} // namespace tavrinel::cli
