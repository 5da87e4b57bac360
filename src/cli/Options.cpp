#include "Options.h"

#include "cli/BuildInfo.h"
#include "engine/request/OutputOptions.h"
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
using engine::EditDistance;
using engine::FieldsAccepted;
using engine::FormatsAccepted;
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
        {"--output", FormatsAccepted(", ")},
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

// The words as given, and the options only the command line has.
struct TRawOptions {
    engine::TRequestWords words;
    std::string database;
    std::string listing;
    bool quiet = false;
    bool progress = false;

    bool Gave(std::string_view option) const {
        return std::find(words.given.begin(), words.given.end(), option) != words.given.end();
    }
};

void Declare(CLI::App& app, TRawOptions& raw) {
    app.set_version_flag("--version", Program + " " + TavrinelVersion,
                         "Print the program's version and the names database's, and exit");
    app.add_option("--name-format", raw.words.nameFormat,
                   "How much of the name the name line shows")
        ->type_name(Alternatives(NameFormats, "|"))
        ->capture_default_str();
    app.add_option("--gender", raw.words.gender, "Gender of the names")
        ->type_name(Alternatives(Genders, "|"))
        ->capture_default_str();
    app.add_option("--category", raw.words.categories,
                   "Name category; repeat it or give a comma list (default: all categories)")
        ->type_name("NAME");
    app.add_option("--info", raw.words.info, "Address and telephone number after the name")
        ->type_name(Alternatives(InformationKinds, "|"))
        ->capture_default_str();
    app.add_option("--country", raw.words.country, "Country of the addresses")
        ->type_name("NAME|random")
        ->capture_default_str();
    app.add_option("--count", raw.words.count, "Number of records")
        ->type_name("N")
        ->capture_default_str();
    app.add_option("--seed", raw.words.seed,
                   "Start the random numbers here: the same seed, options and database give the "
                   "same output (default: a new seed each run)")
        ->type_name("S");
    app.add_flag("--unique", raw.words.unique, "No two records share a name line");
    app.add_option("--output", raw.words.format, "Output format")
        ->type_name(FormatsAccepted("|"))
        ->capture_default_str();
    app.add_option("-o", raw.words.path, "Write to FILE instead of standard output")
        ->type_name("FILE");
    app.add_option("--database", raw.database,
                   "Names database (default: Tavrinel.sqlite in the working directory, else the "
                   "one installed with the program)")
        ->type_name("PATH");
    app.add_option("--list", raw.listing,
                   "Print the categories or countries the database holds, with row counts")
        ->type_name(Alternatives(Listings, "|"));
    app.add_option("--with", raw.words.withWords,
                   "Identity fields after the others; repeat it or give a comma list")
        ->type_name(WithWordsAccepted(","));
    app.add_flag("--identity", raw.words.identity, "Every identity field of --with");
    app.add_flag("--synthetic-ids", raw.words.syntheticIds,
                 "National identity numbers only from the series reserved for test persons, "
                 "where the country has one (Norway, Finland)");
    app.add_option("--unique-fields", raw.words.uniqueFields,
                   "Fields no two records share, while names may repeat: e-mail addresses and "
                   "user names get a number after the name, identity numbers and telephone "
                   "numbers are dealt from their country's numbers; repeat it or give a comma "
                   "list")
        ->type_name("email,username,national-id,bank-account,phone");
    app.add_option("--columns", raw.words.columns,
                   "Choose, order and rename the fields of every format but text, e.g. "
                   "given_name:first_name,surname:last_name,email; naming a field asks for it")
        ->type_name("FIELD[:NAME],...");
    app.add_option("--threads", raw.words.threads,
                   "Threads that make records (default and most: one per core); the output is "
                   "the same for every number")
        ->type_name("N");
    app.add_option("--shard", raw.words.shard,
                   "Write only part K of N equal parts of the run; parts 1..N put together are "
                   "the whole run")
        ->type_name("K/N");
    app.add_option("--dialect", raw.words.database.dialect, "SQL dialect of --output sql")
        ->type_name(Alternatives(Dialects, "|"))
        ->capture_default_str();
    app.add_option("--table", raw.words.database.table, "Table of --output sql and --output sqlite")
        ->type_name("NAME")
        ->capture_default_str();
    app.add_flag("--create-table", raw.words.database.createTable,
                 "Start --output sql with a CREATE TABLE for the columns, typed");
    app.add_option("--batch", raw.words.database.batch, "Rows per INSERT of --output sql")
        ->type_name("N")
        ->capture_default_str();
    app.add_flag("--append", raw.words.database.append,
                 "With --output sqlite: add the rows to the table when the file has it");
    app.add_flag("--replace", raw.words.database.replace,
                 "With --output sqlite: drop and make the table anew when the file has it");
    app.add_option("--age", raw.words.ages, "Ages the birth dates give on the --as-of date")
        ->type_name("MIN-MAX")
        ->capture_default_str();
    app.add_option("--as-of", raw.words.asOf,
                   "Date on which the ages hold (default: today; set it for reproducible runs)")
        ->type_name("YYYY-MM-DD");
    app.add_option("--csv-delimiter", raw.words.csvDelimiter,
                   "Field delimiter of --output csv: one character, e.g. ';' or \\t for a tab")
        ->type_name("C")
        ->capture_default_str();
    app.add_flag("--csv-bom", raw.words.csvByteOrderMark,
                 "Start --output csv with a UTF-8 byte order mark, for spreadsheets that want one");
    app.add_option("--schema", raw.words.schema,
                   "Write the related tables of a YAML schema file (see the manual)")
        ->option_text("FILE");
    app.add_option("--count-scale", raw.words.countScale,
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
               engine::CountriesListed() +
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

// A schema says which people and columns each table has, and how many rows.
void RefuseIdleSchemaOptions(const TOptions& options, const TRawOptions& raw) {
    static const std::vector<std::string_view> Used = {
        "--schema",   "--count-scale", "--seed",     "--as-of", "--output", "-o",
        "--database", "--quiet",       "--progress", "--shard", "--threads"};
    // A schema names its tables and creates them.
    static const std::vector<std::string_view> Tables = {"--table", "--create-table"};
    const engine::TFormatEntry& chosen = *options.request.output.format;
    for (const std::string& option : raw.words.given) {
        if (std::find(Used.begin(), Used.end(), option) != Used.end())
            continue;
        const std::string_view word = std::string_view(option).substr(2);
        const bool formatOption =
            std::find(Tables.begin(), Tables.end(), option) == Tables.end() &&
            std::any_of(engine::Formats().begin(), engine::Formats().end(),
                        [&](const engine::TFormatEntry* format) { return format->Reads(word); });
        if (!formatOption)
            throw TUsageError(option + " changes nothing with --schema, whose file says what "
                                       "each table holds; leave it out");
        if (!chosen.Reads(word))
            throw TUsageError(option + " changes nothing with --output " + raw.words.format +
                              "; leave it out");
    }
    if (raw.quiet && raw.progress)
        throw TUsageError("--quiet and --progress exclude each other; choose one");
}

// Options that would change nothing in this run are refused, so that no one
// believes they did.
void RefuseIdleOptions(const TOptions& options, const TRawOptions& raw) {
    if (raw.Gave("-o") && raw.words.path.empty())
        throw TUsageError("-o \"\" names no file; leave -o out to write to standard output");
    if (options.listing != TListing::None) {
        for (const std::string& option : raw.words.given) {
            if (option != "--list" && option != "--database" && option != "-o" &&
                option != "--quiet")
                throw TUsageError(option + " changes nothing with --list, which prints what the "
                                           "database holds; leave it out");
        }
        return;
    }
    if (!options.request.schema.empty())
        return RefuseIdleSchemaOptions(options, raw);
    if (raw.Gave("--count-scale"))
        throw TUsageError("--count-scale multiplies the counts of a --schema file's tables; "
                          "give --schema FILE or leave it out");
    engine::RefuseIdleRequest(options.request, raw.words, engine::TSpelling::CommandLine);
    if (raw.quiet && raw.progress)
        throw TUsageError("--quiet and --progress exclude each other; choose one");
}

TOptions Interpret(const TRawOptions& raw) {
    TOptions options;
    options.request = engine::ReadRequest(raw.words, engine::TSpelling::CommandLine);
    options.database = raw.database;
    if (!raw.listing.empty())
        options.listing = WordValue(Listings, raw.listing, "--list");
    options.quiet = raw.quiet;
    options.forceProgress = raw.progress;
    RefuseIdleOptions(options, raw);
    const engine::TRecordPlan& plan = options.request.plan;
    engine::RefuseUniqueFieldsNotWritten(plan.uniqueFields, plan.columns);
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
            raw.words.given.push_back(option->get_name());
    }
    return {Interpret(raw), std::nullopt};
}

} // namespace tavrinel::cli
