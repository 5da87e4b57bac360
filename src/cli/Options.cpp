#include "Options.h"

#include "cli/BuildInfo.h"
#include "engine/request/OutputOptions.h"
#include "generation/Choices.h"

#include <CLI/CLI.hpp>
#include <QStringList>
#include <algorithm>
#include <cctype>
#include <cstring>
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
                                             : engine::EditDistance(typed, candidate);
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

// The groups of --help, in its order.
const char* const WhatToMake = "What to make";
const char* const WhichPeople = "Which people";
const char* const Output = "Output";
const char* const Speed = "Speed and progress";
const char* const Other = "Other";

// Five runs --help ends with; the manual has more.
const char* const HelpExamples[] = {
    "tavrinel-generate --count 10 --info both",
    "tavrinel-generate --identity --seed 7 --count 1000 -o people.csv",
    "tavrinel-generate --category polish --country PL --info both --count 100",
    "tavrinel-generate --output sql --dialect sqlite --create-table --count 1000 \\\n"
    "      | sqlite3 people.db",
    "tavrinel-generate --schema shop.yaml --count-scale 0.1 -o shop.db",
};

void Declare(CLI::App& app, TRawOptions& raw) {
    app.set_help_flag("-h,--help", "Print this help and exit (the manual has every detail)")
        ->group(Other);
    app.set_version_flag("--version", Program + " " + TavrinelVersion,
                         "Print the program's version and the names database's, and exit")
        ->group(Other);
    // What to make.
    app.add_option("--count", raw.words.count, "Number of records")
        ->type_name("N")
        ->capture_default_str()
        ->group(WhatToMake);
    app.add_option("--seed", raw.words.seed,
                   "Where the random numbers start: the same seed, options and database give the "
                   "same output (default: a new seed each run)")
        ->type_name("S")
        ->group(WhatToMake);
    app.add_option("--info", raw.words.info, "Address and telephone number after the name")
        ->type_name(Alternatives(InformationKinds, "|"))
        ->capture_default_str()
        ->group(WhatToMake);
    app.add_option("--with", raw.words.withWords,
                   "Identity fields after the others: " + WithWordsAccepted(", ") +
                       "; repeat it or give a comma list")
        ->type_name("FIELD,...")
        ->group(WhatToMake);
    app.add_flag("--identity", raw.words.identity, "Every identity field of --with but phone")
        ->group(WhatToMake);
    app.add_option("--columns", raw.words.columns,
                   "Choose, order and rename the fields of every format but text, e.g. "
                   "given_name:first_name,surname,email; naming a field asks for it")
        ->type_name("FIELD[:NAME],...")
        ->group(WhatToMake);
    app.add_flag("--unique", raw.words.unique, "No two records share a name line")
        ->group(WhatToMake);
    app.add_option("--unique-fields", raw.words.uniqueFields,
                   "Fields no two records share, while names may repeat: " +
                       std::string(engine::UniqueFieldsAccepted))
        ->type_name("FIELD,...")
        ->group(WhatToMake);
    app.add_option("--schema", raw.words.schema,
                   "Write the related tables of a YAML schema file instead (see the manual)")
        ->type_name("FILE")
        ->group(WhatToMake);
    app.add_option("--count-scale", raw.words.countScale,
                   "Multiply every --schema table's count by X (0.001, 10, ...)")
        ->type_name("X")
        ->group(WhatToMake);
    app.add_option("--list", raw.listing,
                   "Print the categories or countries the database holds, with row counts")
        ->type_name(Alternatives(Listings, "|"))
        ->group(WhatToMake);
    // Which people.
    app.add_option("--category", raw.words.categories,
                   "Name category (listed below); repeat it or give a comma list (default: all)")
        ->type_name("NAME,...")
        ->group(WhichPeople);
    app.add_option("--gender", raw.words.gender, "Gender of the names")
        ->type_name(Alternatives(Genders, "|"))
        ->capture_default_str()
        ->group(WhichPeople);
    app.add_option("--name-format", raw.words.nameFormat,
                   "How much of the name the name line shows")
        ->type_name(Alternatives(NameFormats, "|"))
        ->capture_default_str()
        ->group(WhichPeople);
    app.add_option("--country", raw.words.country,
                   "Country of the addresses, by name or ISO code (listed below)")
        ->type_name("NAME|CODE|random")
        ->capture_default_str()
        ->group(WhichPeople);
    app.add_option("--age", raw.words.ages, "Ages the birth dates give on the --as-of date")
        ->type_name("MIN-MAX")
        ->capture_default_str()
        ->group(WhichPeople);
    app.add_option("--as-of", raw.words.asOf,
                   "Date on which the ages hold (default: today; set it for reproducible runs)")
        ->type_name("YYYY-MM-DD")
        ->group(WhichPeople);
    app.add_flag("--synthetic-ids", raw.words.syntheticIds,
                 "National identity numbers only from the series kept for test persons, where "
                 "the country has one (Norway, Finland)")
        ->group(WhichPeople);
    // Output.
    app.add_option("--output", raw.words.format,
                   "Output format (default: what the name of -o ends in, .csv .tsv .json .jsonl "
                   ".ndjson .sql .sqlite .db; else text)")
        ->type_name(FormatsAccepted("|"))
        ->group(Output);
    app.add_option("-o", raw.words.path, "Write to FILE instead of standard output (- for it)")
        ->type_name("FILE")
        ->group(Output);
    app.add_option("--csv-delimiter", raw.words.csvDelimiter,
                   "Field delimiter of CSV: one character, e.g. ';' or \\t for a tab")
        ->type_name("C")
        ->capture_default_str()
        ->group(Output);
    app.add_flag("--csv-bom", raw.words.csvByteOrderMark,
                 "Start CSV with a UTF-8 byte order mark, for spreadsheets that want one")
        ->group(Output);
    app.add_option("--dialect", raw.words.database.dialect, "SQL dialect of --output sql")
        ->type_name(Alternatives(Dialects, "|"))
        ->capture_default_str()
        ->group(Output);
    app.add_option("--table", raw.words.database.table, "Table of --output sql and sqlite")
        ->type_name("NAME")
        ->capture_default_str()
        ->group(Output);
    app.add_flag("--create-table", raw.words.database.createTable,
                 "Start --output sql with a typed CREATE TABLE")
        ->group(Output);
    app.add_option("--batch", raw.words.database.batch,
                   "Rows per INSERT of --output sql (SQL Server: at most 1000)")
        ->type_name("N")
        ->capture_default_str()
        ->group(Output);
    app.add_flag("--append", raw.words.database.append,
                 "With --output sqlite: add the rows to the table when the file has it")
        ->group(Output);
    app.add_flag("--replace", raw.words.database.replace,
                 "With --output sqlite: make the table anew when the file has it")
        ->group(Output);
    // Speed and progress.
    app.add_option("--threads", raw.words.threads,
                   "Threads that make records (default and most: one per core); the output is "
                   "the same for every number")
        ->type_name("N")
        ->group(Speed);
    app.add_option("--shard", raw.words.shard,
                   "Write only part K of N equal parts of the run; parts 1..N put together are "
                   "the whole run")
        ->type_name("K/N")
        ->group(Speed);
    app.add_flag("--quiet", raw.quiet, "No progress line and no notes on standard error")
        ->group(Speed);
    app.add_flag("--progress", raw.progress,
                 "Progress of long runs even where standard error is no terminal (a log)")
        ->group(Speed);
    app.add_option("--database", raw.database,
                   "Names database (default: Tavrinel.sqlite in the working directory, else the "
                   "one installed with the program)")
        ->type_name("PATH")
        ->group(Other);
    // The last value wins, as in most tools; lists add up.
    for (CLI::Option* option : app.get_options()) {
        if (option->get_items_expected_max() == 1)
            option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    }
}

// `text` broken at spaces into lines of at most `width` columns, each after
// `indent` spaces but the first, which goes on after `firstIndent` columns
// already used. A unit separator (\x1f) is a space that breaks no line.
std::string Wrapped(const std::string& text, std::size_t indent, std::size_t firstIndent,
                    std::size_t width = 80) {
    std::string out;
    std::size_t column = firstIndent;
    bool lineStart = true;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t space = std::min(text.find(' ', at), text.size());
        const std::string word = text.substr(at, space - at);
        at = space + 1;
        if (!lineStart && column + 1 + word.size() > width) {
            out += "\n" + std::string(indent, ' ');
            column = indent;
        } else if (!lineStart) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        lineStart = false;
    }
    std::replace(out.begin(), out.end(), '\x1f', ' ');
    return out;
}

// "Czech Republic (CZ)" kept on one line.
std::string Unbroken(std::string list) {
    for (std::size_t comma = 0, at = 0; at < list.size(); at = comma + 2) {
        comma = std::min(list.find(", ", at), list.size());
        std::replace(list.begin() + static_cast<std::ptrdiff_t>(at),
                     list.begin() + static_cast<std::ptrdiff_t>(comma), ' ', '\x1f');
    }
    return list;
}

// The options in their groups, each described in lines that fit 80 columns,
// then the values of the longer lists, the exit statuses and five examples.
std::string HelpText(const CLI::App& app) {
    constexpr std::size_t Indent = 24;
    std::string help = "Usage: " + Program + " [OPTIONS]\n" +
                       Wrapped("Writes random names, with addresses, telephone numbers and whole "
                               "identities on request, from Tavrinel's names database.",
                               0, 0) +
                       "\n";
    for (const char* group : {WhatToMake, WhichPeople, Output, Speed, Other}) {
        help += "\n" + std::string(group) + ":\n";
        for (const CLI::Option* option : app.get_options()) {
            if (option->get_group() != group)
                continue;
            std::string names;
            for (const std::string& name : option->get_snames())
                names += "-" + name + ", ";
            for (const std::string& name : option->get_lnames())
                names += "--" + name + ", ";
            names = "  " + names.substr(0, names.size() - 2);
            if (!option->get_type_name().empty() && option->get_type_size_max() > 0)
                names += " " + option->get_type_name();
            std::string description = option->get_description();
            if (!option->get_default_str().empty())
                description += " (default: " + option->get_default_str() + ")";
            help += names;
            if (names.size() + 2 > Indent) {
                help += "\n" + std::string(Indent, ' ');
            } else {
                help += std::string(Indent - names.size(), ' ');
            }
            help += Wrapped(description, Indent, Indent) + "\n";
        }
    }
    help += "\n" +
            Wrapped("An option given twice takes its last value; --category and --with add up. "
                    "An option that would change nothing is refused.",
                    0, 0) +
            "\n\n" +
            Wrapped("Categories: " + CategoriesAccepted() +
                        "; \"English\" names are "
                        "the \"Welsh\" rows.",
                    2, 0) +
            "\n\n" + Wrapped("Countries: " + Unbroken(engine::CountriesListed()) + ".", 2, 0) +
            "\n\n" + "Exit status:\n";
    const std::pair<const char*, const char*> statuses[] = {
        {"0", "done, also when a reader such as head stops reading"},
        {"1", "the database or the output failed, or the run asks for more different names or "
              "numbers than exist"},
        {"2", "a bad command line, an option that would change nothing, or a run the options "
              "cannot give"},
        {"130", "stopped by SIGINT (Ctrl+C), 143 by SIGTERM; the output file stays as it was"},
    };
    for (const auto& [status, meaning] : statuses)
        help += "  " + std::string(status) + std::string(6 - std::strlen(status), ' ') +
                Wrapped(meaning, 8, 8) + "\n";
    help += "\nExamples:\n";
    for (const char* example : HelpExamples)
        help += "  " + std::string(example) + "\n";
    return help;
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
    engine::TRequestWords words = raw.words;
    // -o - is standard output, as for every tool that writes files.
    if (words.path == "-")
        words.path.clear();
    options.request = engine::ReadRequest(words, engine::TSpelling::CommandLine);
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
        return {{}, HelpText(app)};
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
