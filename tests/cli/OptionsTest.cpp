/*
 * Tests the command line in two ways. Parse calls ParseCommandLine directly and inspects the
 * resulting plan, seed, output settings, database and listing. Generate runs the whole program to
 * check exit status, standard error and the help and version text. The cases cover defaults,
 * case-blind choices, the format read from the output file name, the last value winning, lists
 * adding up, and delimiters. A long table of refused command lines must each give one error line
 * that names the bad value and what is accepted instead.
 */
#include "cli/Options.h"

#include "GenerateRun.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

using namespace tavrinel;
using namespace tavrinel::cli;
using namespace tavrinel::testing;

namespace {

// Element 0 is the program name, as in a real argv. The pointers point into `arguments`, which
// lives until ParseCommandLine returns, and only the options part of the result is kept.
TOptions Parse(std::vector<std::string> arguments) {
    std::vector<const char*> argv{"tavrinel-generate"};
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data()).options;
}

// Whether the run writes a column of `field`.
bool Writes(const TOptions& options, engine::TField field) {
    // A linear search over the planned columns; the order of columns does not matter here.
    for (const engine::TColumn& column : options.request.plan.columns)
        if (column.field == field)
            return true;
    return false;
}

// Dereferences the format without a check, so it relies on a successful parse always choosing a
// format.
std::string_view FormatWord(const TOptions& options) {
    return options.request.output.format->word;
}

TEST(OptionsTest, DefaultsAreTheFullNameOfEitherGenderFromAllCategories) {
    const TOptions options = Parse({});
    const engine::TRecordPlan& plan = options.request.plan;
    EXPECT_EQ(plan.nameFormat, TNameFormat::FirstAndLast);
    EXPECT_EQ(plan.people.gender, TGender::Either);
    EXPECT_TRUE(plan.people.categories.empty());
    // With no --info, neither the address block nor the telephone block is planned.
    EXPECT_FALSE(Writes(options, engine::TField::AddressBlock) ||
                 Writes(options, engine::TField::TelephoneBlock));
    EXPECT_TRUE(plan.people.country.empty());
    // One record by default, and no seed, so the run is not reproducible unless --seed is given.
    EXPECT_EQ(plan.count, 1u);
    EXPECT_FALSE(options.request.seed.has_value());
    EXPECT_FALSE(plan.unique);
    EXPECT_EQ(FormatWord(options), "text");
    // An empty path means standard output, which is also what "-o -" gives.
    EXPECT_TRUE(options.request.output.path.empty());
    EXPECT_TRUE(options.database.empty());
    EXPECT_EQ(options.listing, TListing::None);
}

TEST(OptionsTest, ChoicesMatchLetterCaseBlindAndKeepTheWindowsSpelling) {
    // The seed is 2^64-1, the largest unsigned 64-bit value, which must still parse. The category
    // list has a space after its comma and different letter cases.
    const TOptions options =
        Parse({"--category", "polish, CZECH", "--category",    "english",
               "--gender",   "Female",        "--name-format", "initial",
               "--info",     "phone",         "--country",     "united kingdom",
               "--count",    "10000",         "--seed",        "18446744073709551615",
               "--unique",   "--output",      "JSONL",         "-o",
               "out.jsonl",  "--database",    "names.sqlite"});
    const engine::TRecordPlan& plan = options.request.plan;
    // Names are trimmed and spelled as the database spells them, and the second --category adds to
    // the first in order.
    EXPECT_EQ(plan.people.categories, std::vector<std::string>({"Polish", "Czech", "English"}));
    EXPECT_EQ(plan.people.gender, TGender::Female);
    EXPECT_EQ(plan.nameFormat, TNameFormat::FirstInitialLast);
    // --info phone adds the telephone without the street.
    EXPECT_FALSE(Writes(options, engine::TField::Street));
    EXPECT_TRUE(Writes(options, engine::TField::Telephone));
    // A lowercase country is matched case-blind and stored in its canonical spelling.
    EXPECT_EQ(plan.people.country, "United Kingdom");
    EXPECT_EQ(plan.count, 10000u);
    EXPECT_EQ(options.request.seed, 18446744073709551615u);
    EXPECT_TRUE(plan.unique);
    EXPECT_EQ(FormatWord(options), "jsonl");
    EXPECT_EQ(options.request.output.path, "out.jsonl");
    EXPECT_EQ(options.database, "names.sqlite");
}

TEST(OptionsTest, WordValuesMapToTheEnginesChoices) {
    const struct {
        std::vector<std::string> arguments;
        TNameFormat format;
        bool address;
        bool telephone;
    } cases[] = {
        {{"--name-format", "first"}, TNameFormat::FirstName, false, false},
        {{"--name-format", "last", "--info", "none"}, TNameFormat::LastName, false, false},
        {{"--info", "address"}, TNameFormat::FirstAndLast, true, false},
        {{"--info", "both"}, TNameFormat::FirstAndLast, true, true},
    };
    for (const auto& c : cases) {
        // Element 1 is the option's value, the word under test.
        SCOPED_TRACE(c.arguments[1]);
        const TOptions options = Parse(c.arguments);
        EXPECT_EQ(options.request.plan.nameFormat, c.format);
        EXPECT_EQ(Writes(options, engine::TField::AddressBlock), c.address);
        EXPECT_EQ(Writes(options, engine::TField::TelephoneBlock), c.telephone);
    }
}

// With no --dialect, SQL output uses PostgreSQL.
TEST(OptionsTest, DialectWordsNameTheEnginesDialectInAnyLetterCase) {
    using engine::TSqlDialect;
    const struct {
        std::vector<std::string> arguments;
        TSqlDialect dialect;
    } cases[] = {
        {{}, TSqlDialect::PostgreSql},
        {{"--dialect", "PostgreSQL"}, TSqlDialect::PostgreSql},
        {{"--dialect", "mysql"}, TSqlDialect::MySql},
        {{"--dialect", "SQLite"}, TSqlDialect::Sqlite},
        {{"--dialect", "sqlserver"}, TSqlDialect::SqlServer},
    };
    // Taken by copy because --output sql is appended to each case. Without it, --dialect is
    // refused as changing nothing.
    for (auto c : cases) {
        const std::string shown = c.arguments.empty() ? "default" : c.arguments[1];
        c.arguments.insert(c.arguments.end(), {"--output", "sql"});
        EXPECT_EQ(Parse(c.arguments).request.output.settings.sql.dialect, c.dialect) << shown;
    }
}

// The extension is matched in any letter case, and .tsv means CSV with a tab. A name that is only
// ".csv", or has no extension, gives text. A .txt name does not stand against --output csv, and
// --csv-delimiter overrides the tab that .TSV implies.
TEST(OptionsTest, TheFileNameSaysTheFormatWhereOutputIsNotGiven) {
    const struct {
        std::vector<std::string> arguments;
        std::string_view format;
        char delimiter;
    } cases[] = {
        {{"-o", "people.csv"}, "csv", ','},
        {{"-o", "people.TSV"}, "csv", '\t'},
        {{"-o", "out/people.json"}, "json", ','},
        {{"-o", "people.jsonl"}, "jsonl", ','},
        {{"-o", "people.ndjson"}, "jsonl", ','},
        {{"-o", "people.sql"}, "sql", ','},
        {{"-o", "people.sqlite"}, "sqlite", ','},
        {{"-o", "people.db"}, "sqlite", ','},
        {{"-o", "people.txt"}, "text", ','},
        {{"-o", "people"}, "text", ','},
        {{"-o", ".csv"}, "text", ','},
        {{"-o", "people.txt", "--output", "csv"}, "csv", ','},
        {{"-o", "people.CSV", "--output", "csv", "--csv-delimiter", ";"}, "csv", ';'},
        {{"-o", "people.tsv", "--csv-delimiter", "\\t"}, "csv", '\t'},
    };
    for (const auto& c : cases) {
        const TOptions options = Parse(c.arguments);
        // Index 1 is always the file name in these cases.
        EXPECT_EQ(FormatWord(options), c.format) << c.arguments.at(1);
        EXPECT_EQ(options.request.output.settings.csv.delimiter, c.delimiter) << c.arguments.at(1);
    }
    // "-" is standard output, as for every tool that writes files.
    EXPECT_TRUE(Parse({"-o", "-", "--output", "csv"}).request.output.path.empty());
}

// Two-letter codes match in either case, and UK is taken as GB.
TEST(OptionsTest, CountriesByIsoCodeAndFieldsByEitherWord) {
    const struct {
        std::string given;
        std::string country;
    } countries[] = {{"DE", "Germany"},       {"gb", "United Kingdom"}, {"UK", "United Kingdom"},
                     {"US", "United States"}, {"GL", "Greenland"},      {"za", "South Africa"}};
    // --info address is needed, because --country alone is refused as changing nothing.
    for (const auto& c : countries)
        EXPECT_EQ(Parse({"--country", c.given, "--info", "address"}).request.plan.people.country,
                  c.country)
            << c.given;
    // The telephone number by its --with word, its column's name, or --info.
    for (const char* word : {"phone", "telephone"}) {
        // The --with word alone writes only the telephone, and adding --info address brings the
        // street as well. --unique-fields takes either word.
        const TOptions options = Parse({"--output", "csv", "--with", word});
        EXPECT_TRUE(Writes(options, engine::TField::Telephone)) << word;
        EXPECT_FALSE(Writes(options, engine::TField::Street)) << word;
        EXPECT_TRUE(Writes(Parse({"--output", "csv", "--info", "address", "--with", word}),
                           engine::TField::Street));
        EXPECT_TRUE(
            Parse({"--with", word, "--unique-fields", word}).request.plan.uniqueFields.phone);
    }
    // Underscored words are accepted too. --as-of is given because a national id comes from the
    // birth date.
    EXPECT_TRUE(Writes(Parse({"--with", "national_id,bank_account", "--as-of", "2026-01-01"}),
                       engine::TField::BankAccount));
}

TEST(OptionsTest, AnOptionGivenTwiceTakesItsLastValueAndListsAddUp) {
    // Each single-valued option appears twice with different values. --category and --with appear
    // twice so that they add up instead.
    const TOptions options =
        Parse({"--count",  "1",          "--count", "2",        "--seed", "1",        "--seed",
               "2",        "--output",   "csv",     "--output", "json",   "--gender", "male",
               "--gender", "female",     "-o",      "a.json",   "-o",     "b.json",   "--category",
               "Polish",   "--category", "Czech",   "--with",   "email",  "--with",   "age",
               "--info",   "address",    "--info",  "both"});
    const engine::TRecordPlan& plan = options.request.plan;
    // The second --count, --seed, --output, --gender and -o win.
    EXPECT_EQ(plan.count, 2u);
    EXPECT_EQ(options.request.seed, 2u);
    EXPECT_EQ(FormatWord(options), "json");
    EXPECT_EQ(plan.people.gender, TGender::Female);
    EXPECT_EQ(options.request.output.path, "b.json");
    // --info address then both leaves both, so the street and the telephone are both written.
    EXPECT_TRUE(Writes(options, engine::TField::Street) &&
                Writes(options, engine::TField::Telephone));
    EXPECT_EQ(plan.people.categories, std::vector<std::string>({"Polish", "Czech"}));
    const std::vector<engine::TColumn>& columns = plan.columns;
    ASSERT_GE(columns.size(), 2u);
    // --with fields go to the end of the columns in the order given: e-mail, then age.
    EXPECT_EQ(columns[columns.size() - 2].field, engine::TField::Email);
    EXPECT_EQ(columns.back().field, engine::TField::Age);
}

TEST(OptionsTest, CsvDelimiterTakesOneCharacterOrBackslashTForATab) {
    const struct {
        const char* given;
        char delimiter;
    } cases[] = {{";", ';'}, {",", ','}, {"|", '|'}, {"\\t", '\t'}, {"\t", '\t'}};
    for (const auto& c : cases) {
        const TOptions options = Parse({"--output", "csv", "--csv-delimiter", c.given});
        EXPECT_EQ(options.request.output.settings.csv.delimiter, c.delimiter) << c.given;
        // No byte order mark unless --csv-bom is given.
        EXPECT_FALSE(options.request.output.settings.csv.byteOrderMark);
    }
    EXPECT_TRUE(Parse({"--output", "csv", "--csv-bom"}).request.output.settings.csv.byteOrderMark);
}

TEST(OptionsTest, BadCommandLinesExitWithStatusTwoAndOneLineNamingValueAndAlternatives) {
    // Needed by the date cases, which have to read the countries' national-id rules from a real
    // database before refusing.
    const std::string database = TAVRINEL_DATABASE_PATH;
    // Messages name the default ages 18-80 when --age is not given. For example, as of 1800-01-01,
    // age 80 reaches back to birth in 1719 and age 18 to 1782. As of 0001-01-01 the oldest birth
    // date falls before year 1, and year 82 is the first --as-of whose oldest birth date, 81 years
    // back, is still in year 1. 18446744073709551616 is 2^64, one past the largest 64-bit count.
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> mentioned;
    } cases[] = {
        {{"--category", "Polish,Klingon"}, {"\"Klingon\"", "American", "Welsh", "Arabic"}},
        {{"--country", "Mars"}, {"\"Mars\"", "random", "Australia", "Uruguay"}},
        {{"--gender", "mal"}, {"\"mal\"", "male, female, either"}},
        {{"--name-format", "middle"}, {"\"middle\"", "first, last, full, initial"}},
        {{"--output", "xml"}, {"\"xml\"", "text, csv, json, jsonl"}},
        {{"--info", "email"}, {"\"email\"", "none, address, phone, both"}},
        {{"--dialect", "oracle"}, {"\"oracle\"", "postgresql, mysql, sqlite, sqlserver"}},
        {{"--list", "genders"}, {"\"genders\"", "categories, countries"}},
        {{"--count", "0"}, {"\"0\"", "whole number from 1"}},
        {{"--count", "-5"}, {"\"-5\"", "whole number from 1"}},
        {{"--count", "2.5"}, {"\"2.5\"", "whole number from 1"}},
        {{"--count", "ten"}, {"\"ten\"", "whole number from 1"}},
        {{"--count", "18446744073709551616"}, {"\"18446744073709551616\"", "whole number"}},
        {{"--seed", "-1"}, {"\"-1\"", "whole number from 0"}},
        {{"--gender"}, {"--gender needs a value", "male, female, either"}},
        {{"--count"}, {"--count needs a value", "whole number from 1"}},
        {{"--category"}, {"--category needs a value", "American"}},
        {{"--count", "3", "--country"}, {"--country needs a value", "Uruguay"}},
        {{"--colour", "red"}, {"--colour", "--help"}},
        {{"--shard", "0/3"}, {"\"0/3\"", "K/N"}},
        {{"--shard", "4/3"}, {"\"4/3\"", "K/N"}},
        {{"--shard", "a/b"}, {"\"a/b\"", "K/N"}},
        {{"--shard", "3"}, {"\"3\"", "K/N"}},
        {{"--threads", "0"}, {"\"0\"", "whole number from 1"}},
        {{"--output", "csv", "--columns", "surname,shoe_size"},
         {"\"shoe_size\"", "given_name", "bank_account"}},
        {{"--output", "csv", "--columns", "surname,given_name:surname"},
         {"\"surname\" twice", "given_name"}},
        {{"--output", "json", "--columns", ""}, {"empty entry", "given_name"}},
        {{"--columns", "surname"}, {"--output text", "csv"}},
        {{"--unique-fields", "email,shoe"}, {"\"shoe\"", "national-id", "phone"}},
        {{"--with", "email", "--unique-fields", "email,national-id"},
         {"national-id", "does not write", "--identity"}},
        // Options CLI11 does not know, in the program's own words.
        {{"--cout", "5"}, {"unknown option --cout; did you mean --count?"}},
        {{"--count", "5", "--sed=3"}, {"unknown option --sed; did you mean --seed?"}},
        {{"--uniq"}, {"unknown option --uniq; did you mean --unique?"}},
        {{"--count", "5", "6"}, {"\"6\" is not an option or the value of one", "--help"}},
        // Options that would change nothing in the run.
        {{"--country", "Germany"}, {"--country changes nothing", "--info address, phone or both"}},
        {{"--country", "Germany", "--output", "csv", "--columns", "surname,email"},
         {"--country changes nothing", "--columns", "city"}},
        {{"--output", "csv", "--batch", "10"}, {"--batch changes nothing", "--output sql only"}},
        {{"--output", "csv", "--create-table"}, {"--create-table changes nothing", "--output sql"}},
        {{"--output", "csv", "--dialect", "mysql"}, {"--dialect changes nothing", "--output sql"}},
        {{"--output", "json", "--table", "t"},
         {"--table changes nothing", "--output sql or --output sqlite"}},
        {{"--output", "csv", "--append"}, {"--append changes nothing", "--output sqlite only"}},
        {{"--output", "sql", "--replace"}, {"--replace changes nothing", "--output sqlite only"}},
        {{"--output", "json", "--csv-delimiter", ";"},
         {"--csv-delimiter changes nothing", "--output csv only"}},
        {{"--csv-bom"}, {"--csv-bom changes nothing", "--output csv only"}},
        {{"--list", "countries", "--count", "5"}, {"--count changes nothing with --list"}},
        {{"--list", "categories", "--info", "both"}, {"--info changes nothing with --list"}},
        {{"-o", ""}, {"-o \"\" names no file", "standard output"}},
        {{"--quiet", "--progress"}, {"--quiet and --progress exclude each other"}},
        {{"--as-of", "2026-01-01"},
         {"--as-of changes nothing here: no field of this run comes from the birth date",
          "--with birthdate, age or national-id"}},
        {{"--age", "20-30", "--with", "email"}, {"--age changes nothing", "--with birthdate"}},
        {{"--synthetic-ids", "--with", "email"},
         {"--synthetic-ids changes nothing", "--with national-id"}},
        {{"--output", "sql", "--dialect", "sqlserver", "--batch", "5000"},
         {"--batch 5000 is more rows than --dialect sqlserver takes in one INSERT: at most 1000"}},
        // What the name of the file says, against what the options say.
        {{"--output", "json", "-o", "people.csv"},
         {"--output json contradicts -o people.csv, whose name says csv",
          "leave --output out, or end the name in .json"}},
        {{"--csv-delimiter", ";", "-o", "people.tsv"},
         {"--csv-delimiter \";\" contradicts -o people.tsv", "tab-separated"}},
        {{"--output", "text", "-o", "people.sqlite"}, {"contradicts", "says sqlite"}},
        // The nearest value by spelling; lists in alphabetical order.
        {{"--category", "germn"},
         {"--category \"germn\" is unknown; did you mean German? accepted: American, Arabic, "
          "Australian, Brazilian"}},
        {{"--country", "Deutschland"}, {"ISO 3166 code", "Germany (DE)", "United Kingdom (GB)"}},
        {{"--country", "Swedn", "--info", "address"}, {"did you mean Sweden?"}},
        {{"--dialect", "postgres", "--output", "sql"}, {"did you mean postgresql?"}},
        {{"--output", "jsn"}, {"did you mean json?"}},
        {{"--with", "emial"}, {"did you mean email?", "phone, email"}},
        {{"--unique-fields", "natinal-id"}, {"did you mean national-id?"}},
        {{"--gender", "femal"}, {"did you mean female?"}},
        // Values of the new options, and dates.
        {{"--output", "csv", "--csv-delimiter", "\""}, {"--csv-delimiter \"\"\"", "\\t"}},
        {{"--output", "csv", "--csv-delimiter", "\n"}, {"is not one character", "\\t"}},
        {{"--output", "csv", "--csv-delimiter", ";;"}, {"\";;\"", "one character"}},
        {{"--output", "csv", "--csv-delimiter", "\xC2\xA7"}, {"one character"}},
        {{"--as-of", "2026-02-30"}, {"--as-of \"2026-02-30\" is no such day"}},
        {{"--as-of", "2026-13-01"}, {"--as-of \"2026-13-01\" is no such day"}},
        {{"--as-of", "15.12.2026"}, {"\"15.12.2026\" is not a date written YYYY-MM-DD"}},
        // What the ages and the date cannot give, refused before anything is written.
        {{"--as-of", "0001-01-01", "--with", "birthdate", "--database", database},
         {"--as-of 0001-01-01 with --age 18-80 gives birth dates before the year 1",
          "from the year 82 on"}},
        {{"--as-of", "1800-01-01", "--with", "national-id", "--database", database},
         {"--as-of 1800-01-01 with --age 18-80 gives birth years 1719 to 1782",
          "Belgium, Czech Republic", "Sweden", "only birth years 1900 to 2039",
          "--as-of in the years 1981 to 2057"}},
        {{"--as-of", "2050-06-01", "--age", "0-5", "--with", "national-id", "--country", "Poland",
          "--database", database},
         {"birth years 2044 to 2050", "Poland can hold only birth years 1900 to 2039",
          "years 1906 to 2039"}},
    };
    for (const auto& c : cases) {
        // Generate runs the whole program, so the error text, exit status and output are those a
        // user would see.
        const GenerateRun run = Generate(c.arguments);
        const std::string& argument = c.arguments.front();
        // The first argument labels the failure, since it names the option under test in most
        // cases.
        EXPECT_EQ(run.status, 2) << argument << ": " << run.err;
        EXPECT_TRUE(run.out.empty()) << argument;
        ASSERT_FALSE(run.err.empty()) << argument;
        // The only newline is the last character, so every refusal is exactly one line.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        // rfind from position 0 only matches at the start, so the line must begin with the program
        // name.
        EXPECT_EQ(run.err.rfind("tavrinel-generate: ", 0), 0u) << run.err;
        for (const std::string& text : c.mentioned)
            EXPECT_NE(run.err.find(text), std::string::npos) << run.err << " lacks " << text;
    }
}

TEST(OptionsTest, HelpGroupsEveryOptionInEightyColumnsAndEndsWithFiveExamples) {
    const GenerateRun help = Generate({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.err.empty());
    // Each text is searched for from where the previous one was found, so groups and options must
    // appear in exactly this order.
    std::size_t at = 0;
    for (const char* text : {"What to make:",
                             "--count N",
                             "--seed S",
                             "--info none|address|phone|both",
                             "--with FIELD",
                             "--identity",
                             "--columns",
                             "--unique ",
                             "--unique-fields",
                             "--schema FILE",
                             "--count-scale X",
                             "--list categories|countries",
                             "Which people:",
                             "--category",
                             "--gender male|female|either",
                             "--name-format first|last|full|initial",
                             "--country NAME|CODE|random",
                             "--age MIN-MAX",
                             "--as-of YYYY-MM-DD",
                             "--synthetic-ids",
                             "Output:",
                             "--output text|csv|json|jsonl|sql|sqlite",
                             "-o FILE",
                             "--csv-delimiter",
                             "--csv-bom",
                             "--dialect",
                             "--table",
                             "--create-table",
                             "--batch",
                             "--append",
                             "--replace",
                             "Speed and progress:",
                             "--threads",
                             "--shard",
                             "--quiet",
                             "--progress",
                             "Other:",
                             "--help",
                             "--version",
                             "--database",
                             "takes its last value",
                             "Categories: American, Arabic",
                             "Greenlandish",
                             "Countries: Australia (AU)",
                             "Czech Republic (CZ)",
                             "Exit status:",
                             "  2     a bad command line",
                             "130",
                             "143",
                             "Examples:"}) {
        const std::size_t found = help.out.find(text, at);
        ASSERT_NE(found, std::string::npos) << text << " missing or out of its group";
        at = found;
    }
    std::size_t examples = 0;
    bool inExamples = false;
    for (const QString& line : QString::fromStdString(help.out).split(QLatin1Char('\n'))) {
        // Every help line fits 80 columns, the examples included.
        EXPECT_LE(line.size(), 80) << line.toStdString();
        // Counts only example lines, indented by two spaces, that come after the Examples heading.
        if (inExamples && line.startsWith(QStringLiteral("  tavrinel-generate ")))
            ++examples;
        inExamples = inExamples || line == QStringLiteral("Examples:");
    }
    EXPECT_EQ(examples, 5u);

    // --database comes first so --version can report that database's version and path after the
    // program's own.
    const GenerateRun version = Generate({"--database", TAVRINEL_DATABASE_PATH, "--version"});
    EXPECT_EQ(version.status, 0);
    // The database line must read "names database 4", the same text the golden test pins as
    // GoldenDatabaseVersion.
    EXPECT_EQ(version.out, "tavrinel-generate " TAVRINEL_VERSION "\nnames database 4 (" +
                               std::string(TAVRINEL_DATABASE_PATH) + ")\n");
}

} // namespace
