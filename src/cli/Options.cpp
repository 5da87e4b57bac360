#include "Options.h"

#include "cli/BuildInfo.h"
#include "generation/Choices.h"
#include "generation/SqlText.h"

#include <CLI/CLI.hpp>
#include <QStringList>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <utility>

namespace tavrinel::cli {

namespace {

const std::string Program = "tavrinel-generate";

template <typename T> using TWords = std::initializer_list<std::pair<const char*, T>>;

using engine::TGenderFilter;
using engine::TNameLayout;
const TWords<TNameLayout> NameFormats = {{"first", TNameLayout::First},
                                         {"last", TNameLayout::Last},
                                         {"full", TNameLayout::Full},
                                         {"initial", TNameLayout::FirstInitialLast}};
const TWords<TGenderFilter> Genders = {{"male", TGenderFilter::Male},
                                       {"female", TGenderFilter::Female},
                                       {"either", TGenderFilter::Either}};
const TWords<engine::TContactLines> InformationKinds = {{"none", {false, false}},
                                                        {"address", {true, false}},
                                                        {"phone", {false, true}},
                                                        {"both", {true, true}}};
struct TFormatWord {
    TOutputFormat format;
    engine::TJsonLayout layout = engine::TJsonLayout::Array;
};
const TWords<TFormatWord> Formats = {
    {"text", {TOutputFormat::Text}}, {"csv", {TOutputFormat::Csv}},
    {"json", {TOutputFormat::Json}}, {"jsonl", {TOutputFormat::Json, engine::TJsonLayout::Lines}},
    {"sql", {TOutputFormat::Sql}},   {"sqlite", {TOutputFormat::Sqlite}}};
const TWords<engine::TSqlDialect> Dialects = {{"postgresql", engine::TSqlDialect::PostgreSql},
                                              {"mysql", engine::TSqlDialect::MySql},
                                              {"sqlite", engine::TSqlDialect::Sqlite},
                                              {"sqlserver", engine::TSqlDialect::SqlServer}};
const TWords<TListing> Listings = {{"categories", TListing::Categories},
                                   {"countries", TListing::Countries}};
using engine::TField;

template <typename T> std::string Alternatives(TWords<T> words, const char* separator) {
    std::string text;
    for (const auto& [word, value] : words)
        text += (text.empty() ? "" : separator) + std::string(word);
    return text;
}

// The --with words come from the field table.
std::string WithWordsAccepted(const char* separator) {
    std::string text;
    for (const std::string_view word : engine::WithWords())
        text += (text.empty() ? "" : separator) + std::string(word);
    return text;
}

std::string Joined(const QStringList& values) {
    return values.join(QStringLiteral(", ")).toStdString();
}

std::string CategoriesAccepted() {
    return Joined(CategoryCaptions());
}
std::string CountriesAccepted() {
    return "random, " + Joined(CountryNames());
}
const char* const CountAccepted = "a whole number from 1 to 18446744073709551615";
const char* const SeedAccepted = "a whole number from 0 to 18446744073709551615";
const char* const AgesAccepted = "MIN-MAX, whole numbers with 0 <= MIN <= MAX <= 120";
const char* const DateAccepted = "a date written YYYY-MM-DD";
const char* const DelimiterAccepted =
    "one character other than a quote or a line break, such as ';', ',', '|' or \\t for a tab";
const char* const ThreadsAccepted = "a whole number from 1 to 1024";
const char* const BatchAccepted = "a whole number from 1 to 1000000";
const char* const ShardAccepted = "K/N, whole numbers with 1 <= K <= N <= 1000000";

std::string FieldsAccepted() {
    std::string text;
    for (const TField field : engine::NameableFields())
        text += (text.empty() ? "" : ", ") + std::string(engine::InfoOf(field).key);
    return text;
}

[[noreturn]] void Reject(const char* option, const std::string& value,
                         const std::string& accepted) {
    throw TUsageError(std::string(option) + " \"" + value + "\" is unknown; accepted: " + accepted);
}

bool SameWord(const std::string& left, const QString& right) {
    return SameTextAscii(QString::fromStdString(left), right);
}

template <typename T> T WordValue(TWords<T> words, const std::string& value, const char* what) {
    for (const auto& [word, result] : words) {
        if (SameWord(value, QString::fromLatin1(word)))
            return result;
    }
    Reject(what, value, Alternatives(words, ", "));
}

// One of `names`, matched letter-case-blind, as the list spells it; -1 when none.
qsizetype IndexIn(const QStringList& names, const std::string& value) {
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (SameWord(value, names.at(i)))
            return i;
    }
    return -1;
}

std::uint64_t WholeNumber(const std::string& text, const char* option, const char* accepted,
                          std::uint64_t lowest, std::uint64_t highest = UINT64_MAX) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < lowest || value > highest)
        throw TUsageError(std::string(option) + " \"" + text + "\" is not " + accepted);
    return value;
}

void SetShard(TOptions& options, const std::string& text) {
    const auto slash = text.find('/');
    const auto bad = [&] {
        return TUsageError("--shard \"" + text + "\" is not " + ShardAccepted);
    };
    if (slash == std::string::npos)
        throw bad();
    try {
        options.shard = WholeNumber(text.substr(0, slash), "--shard", ShardAccepted, 1, 1000000);
        options.shards = WholeNumber(text.substr(slash + 1), "--shard", ShardAccepted, 1, 1000000);
    } catch (const TUsageError&) {
        throw bad();
    }
    if (options.shard > options.shards)
        throw bad();
}

// "field[:name],..." into columns; every name once.
std::vector<engine::TColumn> ColumnsOf(const std::string& list, TOutputFormat format) {
    const auto reject = [](const std::string& why) {
        return TUsageError("--columns " + why + "; available: " + FieldsAccepted());
    };
    if (format == TOutputFormat::Text)
        throw TUsageError("--columns does not apply to --output text, which keeps the "
                          "window's layout; choose csv, json, jsonl, sql or sqlite");
    std::vector<engine::TColumn> columns;
    for (const QString& item : QString::fromStdString(list).split(QLatin1Char(','))) {
        const QString trimmed = item.trimmed();
        if (trimmed.isEmpty())
            throw reject("\"" + list + "\" has an empty entry");
        const qsizetype colon = trimmed.indexOf(QLatin1Char(':'));
        const std::string key = trimmed.left(colon).trimmed().toStdString();
        const std::string name = colon < 0 ? key : trimmed.mid(colon + 1).trimmed().toStdString();
        const std::optional<TField> field = engine::FieldNamed(key);
        if (!field)
            throw reject("names an unknown field \"" + key + "\"");
        if (name.empty())
            throw reject("gives \"" + key + "\" an empty name");
        for (const engine::TColumn& column : columns) {
            if (column.name == name)
                throw reject("names the column \"" + name + "\" twice");
        }
        columns.push_back({*field, name});
    }
    return columns;
}

std::vector<std::string> CategoryCaptionsOf(const std::vector<std::string>& arguments) {
    std::vector<std::string> captions;
    for (const std::string& argument : arguments) {
        for (const QString& part : QString::fromStdString(argument).split(QLatin1Char(','))) {
            const std::string name = part.trimmed().toStdString();
            const qsizetype index = IndexIn(CategoryCaptions(), name);
            if (index < 0)
                Reject("--category", name, CategoriesAccepted());
            captions.push_back(CategoryCaptions().at(index).toStdString());
        }
    }
    return captions;
}

// The country as the database spells it; empty for "random".
std::string CountryOf(const std::string& country) {
    if (SameWord(country, QStringLiteral("random")))
        return {};
    const qsizetype index = IndexIn(CountryNames(), country);
    if (index < 0)
        Reject("--country", country, CountriesAccepted());
    return CountryNames().at(index).toStdString();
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
    std::string dialect = "postgresql";
    std::string table = "people";
    bool createTable = false;
    std::string batch = "500";
    bool append = false;
    bool replace = false;
    std::string csvDelimiter = ",";
    bool csvByteOrderMark = false;
    bool quiet = false;
    bool progress = false;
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
    app.add_option("--csv-delimiter", raw.csvDelimiter,
                   "Field delimiter of --output csv: one character, e.g. ';' or \\t for a tab")
        ->type_name("C")
        ->capture_default_str();
    app.add_flag("--csv-bom", raw.csvByteOrderMark,
                 "Start --output csv with a UTF-8 byte order mark, for spreadsheets that want one");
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
               "1 the database or the output failed, or --unique found too few names;\n"
               "2 a bad command line, options that change nothing, an --as-of the run cannot "
               "give\n  birth dates for, or an output that is the names database;\n"
               "130 stopped by SIGINT (Ctrl+C), 143 stopped by SIGTERM: the output file stays as "
               "it was.");
    // The last value wins, as in most tools; lists add up.
    for (CLI::Option* option : app.get_options()) {
        if (option->get_items_expected_max() == 1)
            option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    }
}

void Want(std::vector<TField>& fields, const std::vector<TField>& wanted) {
    for (const TField field : wanted) {
        if (std::find(fields.begin(), fields.end(), field) == fields.end())
            fields.push_back(field);
    }
}

std::vector<TField> FieldsOfWithWord(const std::string& word) {
    for (const std::string_view known : engine::WithWords()) {
        if (SameWord(word, QString::fromLatin1(known.data(), qsizetype(known.size()))))
            return engine::FieldsOfWithWord(known);
    }
    Reject("--with", word, WithWordsAccepted(", "));
}

engine::TUniqueFields UniqueFieldsOf(const std::vector<std::string>& arguments) {
    engine::TUniqueFields fields;
    for (const std::string& argument : arguments) {
        for (const QString& part : QString::fromStdString(argument).split(QLatin1Char(','))) {
            const std::string name = part.trimmed().toStdString();
            if (!engine::AddUniqueField(fields, name))
                Reject("--unique-fields", name, engine::UniqueFieldsAccepted);
        }
    }
    return fields;
}

bool Writes(const std::vector<engine::TColumn>& columns,
            std::initializer_list<engine::TField> fields) {
    return std::any_of(columns.begin(), columns.end(), [&](const engine::TColumn& column) {
        return std::find(fields.begin(), fields.end(), column.field) != fields.end();
    });
}

// A field that is not written cannot be unique: the option would change nothing.
void RefuseUniqueFieldsNotWritten(const TOptions& options) {
    using engine::TField;
    const std::vector<engine::TColumn> columns =
        options.columns.empty() ? engine::DefaultColumns(options.output.format, options.contact,
                                                         options.identityFields)
                                : options.columns;
    const engine::TUniqueFields& unique = options.uniqueFields;
    const std::pair<bool, const char*> missing[] = {
        {unique.email && !Writes(columns, {TField::Email}), "email"},
        {unique.username && !Writes(columns, {TField::Username}), "username"},
        {unique.nationalId && !Writes(columns, {TField::NationalId}), "national-id"},
        {unique.bankAccount && !Writes(columns, {TField::BankAccount}), "bank-account"},
        {unique.phone &&
             !Writes(columns, {TField::Telephone, TField::PhoneE164, TField::TelephoneBlock}),
         "phone"},
    };
    for (const auto& [notWritten, name] : missing) {
        if (notWritten)
            throw TUsageError(std::string("--unique-fields names ") + name +
                              ", which this run does not write; add it with --with, --identity, "
                              "--info or --columns");
    }
}

// In the order records carry them, whatever the order asked in.
std::vector<TField> IdentityFieldsOf(const TRawOptions& raw) {
    std::vector<TField> wanted;
    if (raw.wholeIdentity)
        Want(wanted, engine::IdentityFields());
    for (const std::string& argument : raw.identityFields) {
        for (const QString& part : QString::fromStdString(argument).split(QLatin1Char(',')))
            Want(wanted, FieldsOfWithWord(part.trimmed().toStdString()));
    }
    std::vector<TField> ordered;
    for (const TField field : engine::NameableFields()) {
        if (std::find(wanted.begin(), wanted.end(), field) != wanted.end())
            ordered.push_back(field);
    }
    return ordered;
}

// YYYY-MM-DD in digits, whether or not such a day exists.
bool WrittenAsDate(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    for (const std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (std::isdigit(static_cast<unsigned char>(text[i])) == 0)
            return false;
    }
    return true;
}

void SetAges(engine::TPeopleFilter& people, const TRawOptions& raw) {
    const std::optional<TAgeRange> ages = ParseAgeRange(raw.ages);
    if (!ages)
        throw TUsageError("--age \"" + raw.ages + "\" is not " + AgesAccepted);
    people.ages = *ages;
    const std::optional<QDate> asOf =
        raw.asOf.empty() ? QDate::currentDate() : ParseIsoDate(raw.asOf);
    if (!asOf && WrittenAsDate(raw.asOf))
        throw TUsageError("--as-of \"" + raw.asOf + "\" is no such day");
    if (!asOf)
        throw TUsageError("--as-of \"" + raw.asOf + "\" is not " + DateAccepted);
    people.asOf = *asOf;
}

void SetDatabaseOutput(engine::TOutputRequest& output, const TRawOptions& raw) {
    output.sql.dialect = WordValue(Dialects, raw.dialect, "--dialect");
    if (raw.table.empty() || raw.table.find('\0') != std::string::npos)
        throw TUsageError("--table \"" + raw.table + "\" is not a table name");
    output.sql.table = raw.table;
    output.sql.createTable = raw.createTable;
    output.sql.batch = WholeNumber(raw.batch, "--batch", BatchAccepted, 1, 1000000);
    if (raw.append && raw.replace)
        throw TUsageError("--append and --replace exclude each other; choose one");
    output.existingTable = raw.append    ? engine::TExistingTable::Append
                           : raw.replace ? engine::TExistingTable::Replace
                                         : engine::TExistingTable::Refuse;
    if (output.format == TOutputFormat::Sqlite && output.path.empty())
        throw TUsageError("--output sqlite writes into a database file; name it with -o FILE");
}

// Control characters spelt out, so that the message stays one line.
std::string Visible(const std::string& text) {
    std::string shown;
    for (const char c : text) {
        if (c == '\n' || c == '\r' || c == '\t')
            shown += c == '\n' ? "\\n" : c == '\r' ? "\\r" : "\\t";
        else
            shown += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    }
    return shown;
}

char DelimiterOf(const std::string& text) {
    const char delimiter = text == "\\t" ? '\t' : text.size() == 1 ? text[0] : '\0';
    const auto byte = static_cast<unsigned char>(delimiter);
    // A quote or a line break inside a field is what the quoting is for.
    if (byte == 0 || delimiter == '"' || byte > 0x7E || (byte < 0x20 && delimiter != '\t'))
        throw TUsageError("--csv-delimiter \"" + Visible(text) + "\" is not " + DelimiterAccepted);
    return delimiter;
}

// Whether a column comes from an address, which --country decides.
bool TakesAddresses(const std::vector<engine::TColumn>& columns) {
    return std::any_of(columns.begin(), columns.end(), [](const engine::TColumn& column) {
        const TField field = column.field;
        return engine::InfoOf(field).source == engine::TFieldSource::AddressRow ||
               field == TField::NationalId || field == TField::NationalIdKind ||
               field == TField::BankAccount || field == TField::BankAccountKind;
    });
}

// Options that would change nothing in this run are refused, so that no one
// believes they did.
void RefuseIdleOptions(const TOptions& options, const TRawOptions& raw) {
    const auto refuse = [](const std::string& option, const std::string& why) {
        throw TUsageError(option + " changes nothing " + why);
    };
    if (raw.Gave("-o") && raw.outputFile.empty())
        throw TUsageError("-o \"\" names no file; leave -o out to write to standard output");
    if (options.listing != TListing::None) {
        for (const std::string& option : raw.given) {
            if (option != "--list" && option != "--database" && option != "-o" &&
                option != "--quiet")
                refuse(option, "with --list, which prints what the database holds; leave it out");
        }
        return;
    }
    const TOutputFormat format = options.output.format;
    const struct {
        const char* option;
        bool applies;
        const char* outputs;
    } formatOptions[] = {
        {"--dialect", format == TOutputFormat::Sql, "--output sql"},
        {"--create-table", format == TOutputFormat::Sql, "--output sql"},
        {"--batch", format == TOutputFormat::Sql, "--output sql"},
        {"--table", format == TOutputFormat::Sql || format == TOutputFormat::Sqlite,
         "--output sql or --output sqlite"},
        {"--append", format == TOutputFormat::Sqlite, "--output sqlite"},
        {"--replace", format == TOutputFormat::Sqlite, "--output sqlite"},
        {"--csv-delimiter", format == TOutputFormat::Csv, "--output csv"},
        {"--csv-bom", format == TOutputFormat::Csv, "--output csv"},
    };
    for (const auto& [option, applies, outputs] : formatOptions) {
        if (raw.Gave(option) && !applies)
            refuse(option, std::string("here: it applies to ") + outputs + " only");
    }
    const std::vector<engine::TColumn> columns =
        options.columns.empty()
            ? engine::DefaultColumns(format, options.contact, options.identityFields)
            : options.columns;
    if (!options.people.country.empty() && !TakesAddresses(columns)) {
        if (!options.columns.empty())
            refuse("--country", "here: no column of --columns comes from an address; name one "
                                "such as city, telephone or national_id");
        refuse("--country", "without an address: add --info address, phone or both, or --with "
                            "national-id, bank-account or phone-e164");
    }
    if (raw.quiet && raw.progress)
        throw TUsageError("--quiet and --progress exclude each other; choose one");
}

TOptions Interpret(const TRawOptions& raw) {
    TOptions options;
    options.nameLayout = WordValue(NameFormats, raw.nameFormat, "--name-format");
    options.people.gender = WordValue(Genders, raw.gender, "--gender");
    options.people.categories = CategoryCaptionsOf(raw.categories);
    options.contact = WordValue(InformationKinds, raw.info, "--info");
    options.people.country = CountryOf(raw.country);

    options.count = WholeNumber(raw.count, "--count", CountAccepted, 1);
    if (!raw.seed.empty())
        options.seed = WholeNumber(raw.seed, "--seed", SeedAccepted, 0);
    options.unique = raw.unique;
    const TFormatWord format = WordValue(Formats, raw.format, "--output");
    options.output.format = format.format;
    options.output.jsonLayout = format.layout;
    options.output.path = raw.outputFile;
    options.database = raw.database;
    if (!raw.listing.empty())
        options.listing = WordValue(Listings, raw.listing, "--list");
    options.identityFields = IdentityFieldsOf(raw);
    options.syntheticIds = raw.syntheticIds;
    options.uniqueFields = UniqueFieldsOf(raw.uniqueFields);
    SetAges(options.people, raw);
    if (!raw.threads.empty())
        options.threads =
            static_cast<unsigned>(WholeNumber(raw.threads, "--threads", ThreadsAccepted, 1, 1024));
    if (!raw.shard.empty())
        SetShard(options, raw.shard);
    if (raw.columns)
        options.columns = ColumnsOf(*raw.columns, options.output.format);
    SetDatabaseOutput(options.output, raw);
    options.output.csv.delimiter = DelimiterOf(raw.csvDelimiter);
    options.output.csv.byteOrderMark = raw.csvByteOrderMark;
    options.quiet = raw.quiet;
    options.forceProgress = raw.progress;
    RefuseIdleOptions(options, raw);
    RefuseUniqueFieldsNotWritten(options);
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
