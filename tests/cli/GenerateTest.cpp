/*
 * Tests tavrinel-generate end to end. Most runs go in-process through Generate, either on a small
 * SQLite fixture built in a fresh temporary working directory or on the bundled database. They
 * check the exit status, the exact output and error text, and that a failed run creates no output
 * file. EscapingTest feeds values holding quotes, delimiters, line breaks and control characters,
 * then reads the output back with Qt's JSON parser and Python's strict csv reader. The
 * GenerateProcessTest cases spawn the built program as a real process, to check a closed pipe and
 * stops by SIGINT or SIGTERM, which must leave an earlier file as it was and no temporary file
 * behind.
 */
#include "GenerateRun.h"
#include "OutputRecords.h"
#include "cli/BuildInfo.h"
#include "cli/DatabaseLocation.h"
#include "support/Fixtures.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tavrinel::testing;

namespace {

// The bundled names database, whose path comes from the build as a macro.
const std::string BundledDatabase = TAVRINEL_DATABASE_PATH;

// Five name rows whose rowid order the seeded test depends on. Jens appears twice with different
// surnames, so there are four distinct first names but five distinct full names.
const std::string Names = std::string(NamesSchema) + R"(
    INSERT INTO RNames VALUES('Danish', 'male', 'Jens', 'P', 'Hansen');
    INSERT INTO RNames VALUES('Danish', 'female', 'Mette', 'K', 'Nielsen');
    INSERT INTO RNames VALUES('Welsh', 'female', 'Cerys', 'B', 'Evans');
    INSERT INTO RNames VALUES('Polish', 'male', 'Jan', '', 'Kowalski');
    INSERT INTO RNames VALUES('Danish', 'male', 'Jens', 'Q', 'Jensen');
)";

// Three countries, one address each. The Uruguay postcode and telephone are stored as integers and
// the UK state is NULL, so the output must turn these into text or leave them out.
const std::string Addresses = std::string(AddressSchema) + R"(
    INSERT INTO RAddress VALUES('United States', '12 Oak Street', 'Springfield', 'IL', '62701', '(217) 555-0101');
    INSERT INTO RAddress VALUES('United Kingdom', '5 High Street', 'London', NULL, 'SW1A 1AA', '020 7946 0001');
    INSERT INTO RAddress VALUES('Uruguay', 'Avenida 18 de Julio 1200', 'Montevideo', NULL, 11000, 29001234);
)";

class GenerateTest : public ::testing::Test {
protected:
    // Each test gets its own working directory holding names.sqlite with both tables.
    GenerateTest() { ExecuteScript(workingDirectory.filePath("names.sqlite"), Names + Addresses); }

    // A run on the small fixture database.
    GenerateRun Fixture(std::vector<std::string> arguments) {
        // The database is named explicitly, so the run does not look for Tavrinel.sqlite in the
        // working directory or beside the program.
        arguments.insert(arguments.end(), {"--database", Path("names.sqlite")});
        return Generate(arguments);
    }

    std::string Path(const char* name) const {
        return workingDirectory.filePath(QString::fromLatin1(name)).toStdString();
    }

    TemporaryWorkingDirectory workingDirectory;
};

// A missing or non-string field gives an empty QString, which then fails the comparison instead of
// throwing.
QString Field(const QJsonObject& record, const char* name) {
    return record.value(QLatin1String(name)).toString();
}

// A seed must give the same records everywhere, so the exact bytes are pinned. Name and address
// rows are drawn independently, which is why record one pairs Cerys with the Uruguay address.
TEST_F(GenerateTest, SeedPinsTheRecordsOnEveryMachine) {
    const GenerateRun run =
        Fixture({"--seed", "2024", "--count", "3", "--info", "both", "--name-format", "initial"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // Rows in rowid order; seed 2024 draws name rows 3, 1, 3 and address rows 3, 1, 2.
    EXPECT_EQ(run.out, "Name:\n"
                       "Cerys B Evans\n"
                       "\n"
                       "Address:\n"
                       "Avenida 18 de Julio 1200\n"
                       "11000 Montevideo\n"
                       "Uruguay\n"
                       "\n"
                       "Phone:\n"
                       "29001234\n"
                       "\n"
                       "Name:\n"
                       "Jens P Hansen\n"
                       "\n"
                       "Address:\n"
                       "12 Oak Street\n"
                       "Springfield, IL 62701\n"
                       "United States\n"
                       "\n"
                       "Phone:\n"
                       "(217) 555-0101\n"
                       "\n"
                       "Name:\n"
                       "Cerys B Evans\n"
                       "\n"
                       "Address:\n"
                       "5 High Street\n"
                       "London\n"
                       "SW1A 1AA\n"
                       "United Kingdom\n"
                       "\n"
                       "Phone:\n"
                       "020 7946 0001\n");
}

// The bundled database and 300 records make it practically certain that a different seed changes
// the output, in each of the four formats.
TEST_F(GenerateTest, SameSeedSameBytesAndAnotherSeedOtherRecordsInEveryFormat) {
    for (const std::string format : {"text", "csv", "json", "jsonl"}) {
        const auto run = [&](const char* seed) {
            return Generate({"--database", BundledDatabase, "--seed", seed, "--count", "300",
                             "--info", "both", "--output", format});
        };
        const GenerateRun first = run("7");
        EXPECT_EQ(first.status, 0) << first.err;
        EXPECT_EQ(first.out, run("7").out) << format;
        EXPECT_NE(first.out, run("8").out) << format;
    }
}

// Writing to -o leaves standard output empty. The file is then compared with the standard output
// of a second run that has the same arguments but no -o.
TEST_F(GenerateTest, FileOutputHoldsExactlyWhatStandardOutputGets) {
    const std::vector<std::string> arguments = {"--seed", "3", "--count", "50", "--output", "csv"};
    std::vector<std::string> toFile = arguments;
    toFile.insert(toFile.end(), {"-o", Path("out.csv")});
    const GenerateRun written = Fixture(toFile);
    EXPECT_EQ(written.status, 0);
    EXPECT_EQ(written.out, "");
    QFile file(QString::fromStdString(Path("out.csv")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), Fixture(arguments).out);
}

// Asking for all four distinct first names must succeed for any seed, and each of them must appear
// exactly once.
TEST_F(GenerateTest, UniqueNamesUntilTheyRunOut) {
    // Five rows, four distinct first names: Jens twice.
    for (const char* seed : {"1", "2", "3"}) {
        const GenerateRun run = Fixture({"--unique", "--name-format", "first", "--count", "4",
                                         "--seed", seed, "--output", "jsonl"});
        EXPECT_EQ(run.status, 0);
        QSet<QString> names;
        for (const auto& record : JsonLines(run.out))
            names.insert(Field(record.toObject(), "name"));
        EXPECT_EQ(names, QSet<QString>({"Jens", "Mette", "Cerys", "Jan"})) << seed;
    }

    // Five unique first names cannot be drawn from four, so the run fails with status 1. The -o
    // file must not be created, even partly.
    const GenerateRun tooMany =
        Fixture({"--unique", "--name-format", "first", "--count", "5", "-o", Path("unique.txt")});
    EXPECT_EQ(tooMany.status, 1);
    EXPECT_NE(tooMany.err.find("only 4 distinct names"), std::string::npos) << tooMany.err;
    // What would give more: the whole names, or records without unique names.
    EXPECT_NE(tooMany.err.find("; more names come with --name-format full; or leave out --unique "
                               "(--unique-fields email keeps e-mail addresses unique"),
              std::string::npos)
        << tooMany.err;
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Path("unique.txt"))));

    // The full names are all distinct.
    EXPECT_EQ(Fixture({"--unique", "--count", "5"}).status, 0);
}

// Each case is one way of failing before any record is written. The same checks hold for all of
// them: status 1, a single-line message that names what failed, and no out.txt.
TEST_F(GenerateTest, DatabaseAndDataFailuresExitWithStatusOneAndWriteNothing) {
    // What a run writes with --output sqlite, given as the names database.
    ExecuteScript(workingDirectory.filePath("people.sqlite"),
                  "CREATE TABLE people(name TEXT); INSERT INTO people VALUES('Jens Hansen');");
    ExecuteScript(workingDirectory.filePath("no-surname.sqlite"),
                  "CREATE TABLE RNames(NAME_SET, GENDER, GivenName, MiddleInitial);"
                  "INSERT INTO RNames VALUES('Danish','male','Jens','P');");
    QFile text(workingDirectory.filePath("text.sqlite"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Not a database, just words.\n");
    text.close();

    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> mentioned;
    } cases[] = {
        {{"--database", Path("missing.sqlite")},
         {Path("missing.sqlite"), "unable to open database file"}},
        {{"--database", Path("text.sqlite")}, {Path("text.sqlite"), "file is not a database"}},
        {{"--database", Path("no-surname.sqlite"), "--output", "csv"},
         {"Field 'Surname' not found"}},
        {{"--database", Path("names.sqlite"), "--category", "eritrean"}, {"\"Eritrean\""}},
        {{"--database", Path("names.sqlite"), "--category", "Danish,Polish", "--gender", "female"},
         {"female", "\"Polish\""}},
        {{"--database", Path("names.sqlite"), "--info", "address", "--country", "estonia"},
         {"no addresses in Estonia"}},
        {{"--database", Path("names.sqlite"), "--unique", "--category", "Danish", "--gender",
          "female", "--count", "2"},
         {"only 1 distinct names", "more names come with more categories (or no --category), "
                                   "--gender either; or leave out --unique"}},
        {{"--database", Path("people.sqlite")},
         {Path("people.sqlite") + " is not a names database (it has no table RNames)"}},
        {{"--database", Path("names.sqlite"), "-o", Path("no/such/folder/out.txt")},
         {"cannot write", Path("no/such/folder/out.txt")}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        // Cases that do not already write to a folder-path out.txt get -o out.txt, so the file's
        // absence afterwards proves that nothing was written.
        if (arguments.back().find("out.txt") == std::string::npos)
            arguments.insert(arguments.end(), {"-o", Path("out.txt")});
        const GenerateRun run = Generate(arguments);
        EXPECT_EQ(run.status, 1) << run.err;
        // The first newline must be the last character, so the message is exactly one line ending
        // in a newline.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        for (const std::string& text : c.mentioned)
            EXPECT_NE(run.err.find(text), std::string::npos) << run.err << " lacks " << text;
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Path("out.txt")))) << run.err;
    }
    // Opening the missing database must not create it as an empty file.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Path("missing.sqlite"))));
}

// A names database of one's own may hold a NUL inside a name. Every SQL
// target refuses it alike, naming the value and its column, and leaves no file.
TEST_F(GenerateTest, EverySqlTargetRefusesANulInAValueAlike) {
    // 'Ann' || char(0) || 'a' stores a four-character text value with a NUL inside it.
    ExecuteScript(workingDirectory.filePath("nul.sqlite"),
                  std::string(NamesSchema) +
                      "INSERT INTO RNames VALUES('Danish', 'female', 'Ann' || char(0) || 'a', "
                      "'K', 'Berg');");
    const std::vector<std::string> targets[] = {
        {"--output", "sql", "--dialect", "postgresql"},
        {"--output", "sql", "--dialect", "mysql"},
        {"--output", "sql", "--dialect", "sqlite"},
        {"--output", "sql", "--dialect", "sqlserver"},
        {"--output", "sqlite"},
    };
    // Each target is copied, so the extension below starts from its own list. The last element,
    // the dialect or "sqlite", labels the failures.
    for (std::vector<std::string> arguments : targets) {
        const std::string target = arguments.back();
        // The --columns mapping renames given_name to first_name, and the message must use the
        // output name first_name.
        arguments.insert(arguments.end(), {"--database", Path("nul.sqlite"), "--columns",
                                           "surname,given_name:first_name", "-o", Path("out")});
        const GenerateRun run = Generate(arguments);
        EXPECT_EQ(run.status, 1) << target;
        EXPECT_EQ(run.err, "tavrinel-generate: the value \"Ann\\0a\" of first_name holds a NUL "
                           "character, which no SQL output writes (PostgreSQL text cannot hold "
                           "one)\n")
            << target;
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Path("out")))) << target;
    }
    // The other formats write it escaped as they escape any control character.
    const GenerateRun json = Generate(
        {"--database", Path("nul.sqlite"), "--output", "jsonl", "--columns", "given_name"});
    EXPECT_EQ(json.out, "{\"given_name\":\"Ann\\u0000a\"}\n");
}

TEST_F(GenerateTest, AnOutputFileThatIsTheDatabaseIsRefusedWithStatusTwo) {
    // Found in the working directory, as when the program runs in its own folder.
    CreateNamesDatabase(Names);
    // A symbolic link "link" to the database, so a write through the link must also be recognised
    // as the database.
    QFile::link(QStringLiteral("Tavrinel.sqlite"), QStringLiteral("link"));
    // Absent files read as "<missing>", so a deleted file also fails the before-and-after
    // comparison.
    const auto bytes = [](const std::string& path) {
        QFile file(QString::fromStdString(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    };
    const QByteArray before = bytes("Tavrinel.sqlite");
    const QByteArray beforeFixture = bytes(Path("names.sqlite"));
    // The same file is reached four ways: the plain name found in the working directory, a ./
    // prefix, the link, and an explicit --database with the same path. Refusal even comes before
    // --list.
    const std::vector<std::string> runs[] = {
        {"-o", "Tavrinel.sqlite"},
        {"--list", "categories", "-o", "./Tavrinel.sqlite"},
        {"--output", "csv", "-o", "link"},
        {"--database", Path("names.sqlite"), "-o", Path("names.sqlite")},
    };
    for (const std::vector<std::string>& arguments : runs) {
        const GenerateRun run = Generate(arguments);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_EQ(run.err, "tavrinel-generate: -o \"" + arguments.back() +
                               "\" is the names database being read; choose another file\n");
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(bytes("Tavrinel.sqlite"), before);
    EXPECT_EQ(bytes(Path("names.sqlite")), beforeFixture);
    // Only the database, the link and the fixture remain, so no output or temporary file was left.
    EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 3);
}

// A database the program wrote itself, under the name it searches for, must be refused with a hint
// about --database. --version still succeeds and reports the problem instead of failing.
TEST_F(GenerateTest, OurOwnOutputInTheWorkingDirectoryIsNoNamesDatabase) {
    // The file a run wrote, under the name the program looks for.
    const GenerateRun written =
        Fixture({"--output", "sqlite", "-o", "Tavrinel.sqlite", "--count", "3"});
    ASSERT_EQ(written.status, 0) << written.err;
    const GenerateRun run = Generate({"--count", "2"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "tavrinel-generate: Tavrinel.sqlite is not a names database (it has no "
                       "table RNames); name one with --database PATH\n");
    EXPECT_EQ(run.out, "");
    const GenerateRun version = Generate({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "tavrinel-generate " TAVRINEL_VERSION "\nnames database: "
                           "Tavrinel.sqlite is not a names database (it has no table RNames)\n");
}

// Generate is told the machine has 2 cores. The capped run must match a --threads 2 run byte for
// byte, and --quiet drops the note about capping.
TEST_F(GenerateTest, ThreadsBeyondTheCoresAreCappedWithANote) {
    const auto run = [this](std::vector<std::string> arguments) {
        arguments.insert(arguments.end(), {"--count", "3000", "--seed", "8", "--output", "csv",
                                           "--database", Path("names.sqlite")});
        return Generate(arguments, 2);
    };
    const GenerateRun capped = run({"--threads", "1000"});
    EXPECT_EQ(capped.status, 0);
    EXPECT_EQ(capped.err,
              "tavrinel-generate: --threads 1000 is more than the 2 cores here; using 2\n");
    const GenerateRun two = run({"--threads", "2"});
    EXPECT_EQ(two.err, "");
    EXPECT_EQ(capped.out, two.out);
    EXPECT_EQ(run({"--threads", "3", "--quiet"}).err, "");
}

// No --database is given. In the fixture only Mette is a Danish female, so this output proves the
// working-directory copy was read and not the bundled one.
TEST_F(GenerateTest, WorkingDirectoryDatabaseComesFirst) {
    CreateNamesDatabase(Names);
    const GenerateRun run = Generate({"--category", "Danish", "--gender", "female"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Name:\nMette Nielsen\n");
}

// Candidates come in search order. With no program folder, only the working-directory candidate is
// left.
TEST(DatabaseLocationTest, WorkingDirectoryThenBesideTheProgramThenTheInstalledFolder) {
    // With the usual layout, <prefix>/bin and <prefix>/libexec/tavrinel.
    const std::filesystem::path installed =
        (std::filesystem::path("/opt/t/bin") / tavrinel::cli::InstalledDatabaseFolder /
         "Tavrinel.sqlite")
            .lexically_normal();
    const std::vector<std::filesystem::path> expected = {"Tavrinel.sqlite",
                                                         "/opt/t/bin/Tavrinel.sqlite", installed};
    EXPECT_EQ(tavrinel::cli::DatabaseCandidates("/opt/t/bin"), expected);
    EXPECT_EQ(tavrinel::cli::DatabaseCandidates({}),
              std::vector<std::filesystem::path>{"Tavrinel.sqlite"});
}

// Each line is a name, a tab and its row count, sorted by name. Danish has three fixture rows.
TEST_F(GenerateTest, ListsWhatTheDatabaseHoldsWithRowCounts) {
    EXPECT_EQ(Fixture({"--list", "categories"}).out, "Danish\t3\nPolish\t1\nWelsh\t1\n");
    EXPECT_EQ(Fixture({"--list", "countries"}).out,
              "United Kingdom\t1\nUnited States\t1\nUruguay\t1\n");
}

// Categories match case-insensitively, and ENGLISH comes out as Welsh. The default name format
// omits the middle initial, so name is the given name and surname joined by one space. 3000 draws
// make both genders near certain to appear.
TEST_F(GenerateTest, EveryChosenCategoryAndBothGendersAppearAndNothingElse) {
    const GenerateRun run = Generate(
        {"--database", BundledDatabase, "--category", "Polish,czech,ENGLISH", "--count", "3000",
         "--seed", "11", "--info", "address", "--country", "Poland", "--output", "jsonl"});
    ASSERT_EQ(run.status, 0) << run.err;
    const QJsonArray records = JsonLines(run.out);
    EXPECT_EQ(records.size(), 3000);
    QSet<QString> categories, genders, countries;
    for (const auto& value : records) {
        const QJsonObject record = value.toObject();
        categories.insert(Field(record, "category"));
        genders.insert(Field(record, "gender"));
        countries.insert(Field(record, "country"));
        EXPECT_EQ(Field(record, "name"),
                  Field(record, "given_name") + " " + Field(record, "surname"));
    }
    EXPECT_EQ(categories, QSet<QString>({"Polish", "Czech", "Welsh"}));
    EXPECT_EQ(genders, QSet<QString>({"male", "female"}));
    EXPECT_EQ(countries, QSet<QString>({"Poland"}));
}

// 20000 draws must reach every category and every country of the bundled database. --info phone
// must leave out the address fields.
TEST_F(GenerateTest, AllCategoriesAndCountriesAppearOverManyDraws) {
    const GenerateRun run =
        Generate({"--database", BundledDatabase, "--gender", "female", "--count", "20000", "--seed",
                  "99", "--info", "phone", "--output", "json"});
    ASSERT_EQ(run.status, 0) << run.err;
    QJsonParseError error;
    const QJsonArray records =
        QJsonDocument::fromJson(QByteArray::fromStdString(run.out), &error).array();
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    ASSERT_EQ(records.size(), 20000);
    QSet<QString> categories, genders;
    for (const auto& value : records) {
        categories.insert(Field(value.toObject(), "category"));
        genders.insert(Field(value.toObject(), "gender"));
        EXPECT_FALSE(value.toObject().contains("street"));
    }
    EXPECT_EQ(categories.size(), 29); // "English" is served by "Welsh"
    EXPECT_EQ(genders, QSet<QString>({"female"}));

    const GenerateRun addresses =
        Generate({"--database", BundledDatabase, "--count", "20000", "--seed", "5", "--info",
                  "address", "--output", "jsonl"});
    QSet<QString> countries;
    for (const auto& record : JsonLines(addresses.out))
        countries.insert(Field(record.toObject(), "country"));
    EXPECT_EQ(countries.size(), 30);
}

// Values that could break a line or a field, read back by real parsers.
class EscapingTest : public ::testing::Test {
protected:
    // One row per table, built with char() so that control characters land in the values: quotes
    // and a comma in the given name, a backslash as middle initial, CRLF, LF, a tab, characters 1,
    // 31 and 127, U+2028 and an emoji in the surname, and a newline in the city. The state is
    // NULL, the postcode is an integer and the telephone holds ';' and '|'.
    EscapingTest() {
        ExecuteScript(workingDirectory.filePath("tricky.sqlite"),
                      std::string(NamesSchema) + AddressSchema +
                          "INSERT INTO RNames VALUES('Danish', 'male', 'Jens \"Big\", Jr.', "
                          "'\\', 'Line' || char(13, 10) || 'Break' || char(10) || 'Æbelø' "
                          "|| char(9, 1, 31, 127, 8232) || '😀');"
                          "INSERT INTO RAddress VALUES('Denmark', '\"Quoted\" Street, 4', "
                          "'Aarhus' || char(10) || 'C', NULL, 8000, '12;34|56');");
    }

    // With a single row per table, both records are the same. The initial format puts the middle
    // initial into name.
    GenerateRun Run(const char* format) {
        return Generate({"--database", workingDirectory.filePath("tricky.sqlite").toStdString(),
                         "--info", "both", "--output", format, "--count", "2", "--name-format",
                         "initial"});
    }

    // Values are in column order, matching CsvHeader and the JSON key list. The NULL state is
    // expected as an empty string and the integer postcode as "8000".
    static QStringList Expected() {
        const QString surname = QStringLiteral("Line\r\nBreak\nÆbelø\t") + QChar(1) + QChar(31) +
                                QChar(127) + QChar(0x2028) + QStringLiteral("😀");
        const QString given = QStringLiteral("Jens \"Big\", Jr.");
        return {"Danish",
                "male",
                given,
                "\\",
                surname,
                given + " \\ " + surname,
                "\"Quoted\" Street, 4",
                "Aarhus\nC",
                "",
                "8000",
                "Denmark",
                "12;34|56"};
    }

    TemporaryWorkingDirectory workingDirectory;
};

TEST_F(EscapingTest, JsonAndJsonLinesReadBackExactly) {
    const QStringList names = {"category", "gender",   "given_name", "middle_initial",
                               "surname",  "name",     "street",     "city",
                               "state",    "postcode", "country",    "telephone"};
    const GenerateRun lines = Run("jsonl");
    ASSERT_EQ(lines.status, 0) << lines.err;
    // Only the two record separators may be newlines. Every other byte must be 0x20 or above, so
    // control characters inside values are escaped.
    EXPECT_EQ(std::count(lines.out.begin(), lines.out.end(), '\n'), 2);
    for (const char c : lines.out)
        EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n') << int(c);
    EXPECT_EQ(lines.out.find("\xE2\x80\xA8"), std::string::npos); // U+2028 escaped

    QJsonParseError error;
    const QJsonArray array =
        QJsonDocument::fromJson(QByteArray::fromStdString(Run("json").out), &error).array();
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    for (const QJsonArray& records : {JsonLines(lines.out), array}) {
        ASSERT_EQ(records.size(), 2);
        const QJsonObject record = records.at(0).toObject();
        // The key count rules out extra fields beyond the twelve that are compared.
        EXPECT_EQ(record.keys().size(), names.size());
        for (qsizetype i = 0; i < names.size(); ++i)
            EXPECT_EQ(Field(record, names.at(i).toLatin1().constData()), Expected().at(i))
                << names.at(i).toStdString();
    }
}

// The rows Python's strict reader finds in `bytes`, read as UTF-8 (`encoding`)
// with fields between `delimiter`s.
QJsonArray PythonCsvRows(const TemporaryWorkingDirectory& directory, const std::string& bytes,
                         const QString& delimiter, const QString& encoding) {
    // The same out.csv is overwritten on each call.
    QFile file(directory.filePath("out.csv"));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(QByteArray::fromStdString(bytes));
    file.close();
    QProcess reader;
    // The script takes the file, delimiter and encoding as sys.argv[1..3] and prints the rows as
    // JSON. newline='' lets the reader see the \r\n kept inside a quoted field, and strict=True
    // turns bad quoting into an error.
    reader.start(QStandardPaths::findExecutable(QStringLiteral("python3")),
                 {"-c",
                  "import csv, json, sys\n"
                  "rows = list(csv.reader(open(sys.argv[1], newline='', encoding=sys.argv[3]), "
                  "delimiter=sys.argv[2], strict=True))\n"
                  "sys.stdout.write(json.dumps(rows))\n",
                  file.fileName(), delimiter, encoding});
    // On a timeout or a failing script, the empty array returned makes the callers' row-count
    // assertions fail as well.
    if (!reader.waitForFinished(30000) || reader.exitCode() != 0) {
        ADD_FAILURE() << reader.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
}

const QStringList CsvHeader = {"category", "gender",   "given_name", "middle_initial",
                               "surname",  "name",     "street",     "city",
                               "state",    "postcode", "country",    "telephone"};

TEST_F(EscapingTest, CsvReadsBackExactlyWithPythonsReader) {
    if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    const GenerateRun run = Run("csv");
    ASSERT_EQ(run.status, 0) << run.err;
    const QJsonArray rows = PythonCsvRows(workingDirectory, run.out, ",", "utf-8");
    // A header row plus two records.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0).toVariant().toStringList(), CsvHeader);
    EXPECT_EQ(rows.at(1).toVariant().toStringList(), Expected());
    EXPECT_EQ(rows.at(2).toVariant().toStringList(), Expected());
}

// Values holding the delimiter are quoted, whichever it is; the byte order
// mark comes once, before the header.
TEST_F(EscapingTest, CsvWithAnotherDelimiterAndAByteOrderMarkReadsBackExactly) {
    if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    const struct {
        const char* given;
        const char* delimiter;
    } cases[] = {{";", ";"}, {"|", "|"}, {"\\t", "\t"}, {"\t", "\t"}, {",", ","}};
    const std::string plain = Run("csv").out;
    for (const auto& c : cases) {
        const GenerateRun run =
            Generate({"--database", workingDirectory.filePath("tricky.sqlite").toStdString(),
                      "--info", "both", "--output", "csv", "--count", "2", "--name-format",
                      "initial", "--csv-delimiter", c.given, "--csv-bom"});
        ASSERT_EQ(run.status, 0) << run.err;
        // The three UTF-8 byte order mark bytes must come first, followed directly by the header.
        EXPECT_EQ(run.out.rfind("\xEF\xBB\xBF"
                                "category",
                                0),
                  0u)
            << c.given;
        // Searching from offset 1 makes sure the mark appears only once.
        EXPECT_EQ(run.out.find("\xEF\xBB\xBF", 1), std::string::npos) << c.given;
        if (std::string_view(c.delimiter) == ",") {
            // With a comma, the output without its three-byte mark must equal a run without
            // --csv-bom.
            EXPECT_EQ(run.out.substr(3), plain);
        }
        // The utf-8-sig encoding strips the mark, so the first header field reads as "category".
        const QJsonArray rows = PythonCsvRows(workingDirectory, run.out, c.delimiter, "utf-8-sig");
        ASSERT_EQ(rows.size(), 3) << c.given;
        EXPECT_EQ(rows.at(0).toVariant().toStringList(), CsvHeader);
        EXPECT_EQ(rows.at(1).toVariant().toStringList(), Expected()) << c.given;
    }
    // A part of a sharded run carries the mark only where it carries the header.
    const GenerateRun second =
        Generate({"--database", workingDirectory.filePath("tricky.sqlite").toStdString(),
                  "--output", "csv", "--count", "4", "--csv-bom", "--shard", "2/2"});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out.find("\xEF\xBB\xBF"), std::string::npos);
}

TEST(GenerateProcessTest, ClosedPipeEndsTheRunQuietly) {
    TemporaryWorkingDirectory directory;
    // `head` leaves after the first line of a run far too long to finish.
    QProcess shell;
    // $0 and $1 are the program path and the database. The exit status and stderr of the generator
    // itself go to files, because the shell reports the status of head for the pipeline.
    shell.start(QStringLiteral("/bin/sh"),
                {"-c",
                 "{ \"$0\" --database \"$1\" --count 100000000 --info both --output jsonl "
                 "2>err.txt; echo $? >status.txt; } | head -n 1 >first.txt",
                 QStringLiteral(TAVRINEL_GENERATE_PATH), QString::fromStdString(BundledDatabase)});
    ASSERT_TRUE(shell.waitForFinished(60000));
    const auto contents = [&directory](const char* name) {
        QFile file(directory.filePath(QString::fromLatin1(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    };
    // Status 0 and empty stderr after head closes the pipe. Finishing within the wait shows the
    // run stopped long before its hundred million records.
    EXPECT_EQ(contents("status.txt"), "0\n");
    EXPECT_EQ(contents("err.txt"), "");
    EXPECT_TRUE(contents("first.txt").startsWith("{\"category\":"));
}

// Starts tavrinel-generate with SIGINT and SIGTERM at their defaults, whatever
// the test runner ignores.
pid_t StartGenerate(const std::vector<std::string>& arguments) {
    // posix_spawn takes char* const[], and the strings are not modified. The array must end with a
    // null pointer.
    std::vector<char*> argv{const_cast<char*>(TAVRINEL_GENERATE_PATH)};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Restoring the default actions needs both the signal set and the POSIX_SPAWN_SETSIGDEF flag.
    // Without them, an ignored signal inherited from the runner would make kill have no effect.
    posix_spawnattr_setsigdefault(&attributes, &stopSignals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t child = -1;
    // A failed spawn gives -1, which callers reject with ASSERT_GT.
    if (posix_spawn(&child, argv[0], nullptr, &attributes, argv.data(), environ) != 0)
        child = -1;
    posix_spawnattr_destroy(&attributes);
    return child;
}

// Sends `signal` to the run and checks that it ended by it.
void ExpectStoppedBy(pid_t run, int signal) {
    kill(run, signal);
    int status = 0;
    QDeadlineTimer ending(30000);
    // Polls every 10 ms without blocking for up to 30 s. A run that does not stop is killed and
    // reaped, so no child outlives the test.
    while (waitpid(run, &status, WNOHANG) == 0 && !ending.hasExpired())
        QThread::msleep(10);
    if (ending.hasExpired()) {
        kill(run, SIGKILL);
        waitpid(run, &status, 0);
        ADD_FAILURE() << "the run did not stop";
    }
    // The run must have died by this very signal, not exited with a status after catching it.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
}

// Starts a long run into `target`, stops it with `signal` once it is writing
// into its temporary file, and checks that it died by the signal and left
// the previous file byte for byte, and no temporary file.
void ExpectStoppedRunLeavesTheFile(const TemporaryWorkingDirectory& directory,
                                   const QString& target, std::vector<std::string> arguments,
                                   int signal) {
    QFile previous(target);
    ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
    const QByteArray before = previous.readAll();
    previous.close();
    // Temporary files are hidden siblings of the target, named ".<target name>.tavrinel-" plus a
    // suffix.
    const QString pattern = QStringLiteral(".%1.tavrinel-*").arg(QFileInfo(target).fileName());
    const auto temporaryFiles = [&] {
        return QDir(directory.path()).entryInfoList({pattern}, QDir::Files | QDir::Hidden);
    };
    arguments.insert(arguments.end(), {"--database", BundledDatabase, "-o", target.toStdString()});
    const pid_t run = StartGenerate(arguments);
    ASSERT_GT(run, 0);
    // Signalled once records are going into the temporary file.
    QDeadlineTimer writing(30000);
    // Waits until a temporary file exists and has grown past the previous file's size, so the
    // signal lands while records are being written.
    while (!writing.hasExpired() &&
           (temporaryFiles().isEmpty() || temporaryFiles().first().size() <= before.size()))
        QThread::msleep(10);
    EXPECT_FALSE(writing.hasExpired());
    ExpectStoppedBy(run, signal);
    ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
    EXPECT_EQ(previous.readAll(), before);
    previous.close();
    EXPECT_EQ(temporaryFiles().size(), 0);
    // A stopped SQLite run must also leave no rollback journal next to the target.
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("-journal")));
}

TEST(GenerateProcessTest, AStoppedRunLeavesThePreviousFileAsItWas) {
    TemporaryWorkingDirectory directory;
    const QString target = directory.filePath(QStringLiteral("out.jsonl"));
    QFile previous(target);
    ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
    previous.write("the previous run\n");
    previous.close();
    // Both signals are used in turn on the same target. Each run must leave it unchanged, so the
    // second run starts from the same bytes as the first.
    for (int signal : {SIGTERM, SIGINT})
        ExpectStoppedRunLeavesTheFile(directory, target,
                                      {"--count", "100000000", "--output", "jsonl"}, signal);
}

TEST(GenerateProcessTest, AStoppedSqliteRunLeavesTheDatabaseAsItWas) {
    TemporaryWorkingDirectory directory;
    const QString target = directory.filePath(QStringLiteral("people.sqlite"));
    // Creates a 100-row database for the stopped --append run to write into.
    const GenerateRun first = Generate({"--database", BundledDatabase, "--output", "sqlite", "-o",
                                        target.toStdString(), "--count", "100", "--identity"});
    ASSERT_EQ(first.status, 0) << first.err;
    ExpectStoppedRunLeavesTheFile(
        directory, target, {"--count", "1000000", "--identity", "--output", "sqlite", "--append"},
        SIGTERM);
}

// A schema run of more tables than a handful, stopped while every table's
// file is still a temporary one: no temporary file stays, nor the folder the
// run made; a folder that was there stays, empty.
TEST(GenerateProcessTest, AStoppedFolderRunLeavesNoTemporaryFileNorTheFolderItMade) {
    TemporaryWorkingDirectory directory;
    QFile schema(directory.filePath(QStringLiteral("six.yaml")));
    ASSERT_TRUE(schema.open(QIODevice::WriteOnly));
    // Six tables, with the "tables:" key written before the first. Five have 2000 rows and t6 has
    // a hundred million, so the run is still going once all six temporary files exist.
    for (int table = 1; table <= 6; ++table)
        schema.write(QStringLiteral("%1  t%2:\n    count: %3\n    columns:\n"
                                    "      id: {sequence: {}}\n")
                         .arg(table == 1 ? "tables:\n" : "")
                         .arg(table)
                         .arg(table < 6 ? 2000 : 100000000)
                         .toUtf8());
    schema.close();
    for (const bool folderWasThere : {false, true}) {
        const QString folder = directory.filePath(folderWasThere ? "there" : "made");
        if (folderWasThere) {
            ASSERT_TRUE(QDir().mkdir(folder));
        }
        const auto temporaryFiles = [&] {
            return QDir(folder).entryInfoList({QStringLiteral(".*.tavrinel-*")},
                                              QDir::Files | QDir::Hidden);
        };
        const pid_t run = StartGenerate({"--schema", schema.fileName().toStdString(), "--database",
                                         BundledDatabase, "--output", "csv", "-o",
                                         folder.toStdString(), "--quiet"});
        ASSERT_GT(run, 0);
        QDeadlineTimer writing(30000);
        // Waits for six temporary files and for the last one listed to hold data.
        while (!writing.hasExpired() &&
               (temporaryFiles().size() < 6 || temporaryFiles().last().size() == 0))
            QThread::msleep(10);
        EXPECT_FALSE(writing.hasExpired());
        // Both signals get covered, one for each folder case.
        const int signal = folderWasThere ? SIGINT : SIGTERM;
        ExpectStoppedBy(run, signal);
        // A folder the run made must be removed, while one that existed before must stay, with
        // nothing left in it.
        EXPECT_EQ(QFileInfo::exists(folder), folderWasThere);
        if (folderWasThere) {
            EXPECT_TRUE(
                QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        }
    }
}

} // namespace
