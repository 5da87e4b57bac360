#include "generation/GenerationPass.h"

#include "generation/OutputLines.h"
#include "store/Errors.h"
#include "store/SQLConnection.h"
#include "support/CountingLines.h"
#include "support/Fixtures.h"

#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace tavrinel;
using namespace tavrinel::testing;

namespace {

// One name record per category and gender, so that every draw is predictable.
const std::string Names = std::string(NamesSchema) + R"(
    INSERT INTO RNames VALUES('Danish', 'male', 'Jens', 'P', 'Hansen');
    INSERT INTO RNames VALUES('Danish', 'female', 'Mette', 'K', 'Nielsen');
    INSERT INTO RNames VALUES('Welsh', 'female', 'Cerys', 'B', 'Evans');
    INSERT INTO RNames VALUES('Polish', 'male', 'Jan', '', 'Kowalski');
)";

const std::string Addresses = std::string(AddressSchema) + R"(
    INSERT INTO RAddress VALUES('United States', '12 Oak Street', 'Springfield', 'IL', '62701', '(217) 555-0101');
    INSERT INTO RAddress VALUES('United Kingdom', '5 High Street', 'London', NULL, 'SW1A 1AA', '020 7946 0001');
    INSERT INTO RAddress VALUES('Germany', 'Hauptstraße 3', 'Berlin', '', '10115', '030 1234567');
    INSERT INTO RAddress VALUES('France', '8 Rue de la Paix', 'Paris', NULL, '75002', '01 42 00 00 00');
    INSERT INTO RAddress VALUES('Uruguay', 'Avenida 18 de Julio 1200', 'Montevideo', NULL, 11000, 29001234);
)";

TSelection Categories(QStringList categories, TGender gender,
                      TNameFormat format = TNameFormat::FirstAndLast) {
    TSelection selection;
    selection.categoryMode = TCategoryMode::Specific;
    selection.categories = std::move(categories);
    selection.gender = gender;
    selection.nameFormat = format;
    return selection;
}

TSelection Danish(TGender gender, TNameFormat format = TNameFormat::FirstAndLast) {
    return Categories({"Danish"}, gender, format);
}

TSelection WithInformation(TSelection selection, int countryIndex, QString country,
                           TInformationKind kind = TInformationKind::AddressAndTelephone) {
    selection.includeInformation = true;
    selection.countryIndex = countryIndex;
    selection.country = std::move(country);
    selection.informationKind = kind;
    return selection;
}

// How a case lays out the names database of its working directory.
using TSetUp = std::function<void()>;

TSetUp NoFile() {
    return [] {
    };
}

TSetUp Database(std::string sql) {
    return [sql = std::move(sql)] {
        CreateNamesDatabase(sql);
    };
}

TSetUp TextFile(QByteArray text) {
    return [text = std::move(text)] {
        QFile file(QStringLiteral("Tavrinel.sqlite"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
}

// The lines of one pass on a database of its own, in a working directory of
// its own; the pass must end its batch of changes.
QStringList LinesOn(const std::string& sql, const TSelection& selection) {
    TemporaryWorkingDirectory directory;
    CreateNamesDatabase(sql);
    TSQLConnection connection;
    CountingLines lines;
    RunGenerationPass(selection, connection, lines);
    EXPECT_FALSE(lines.Updating());
    return lines.Lines();
}

struct TFailedPass {
    QString message;
    QStringList lines;
    bool connected = false;
};

// One pass that must fail, on what `setUp` lays out in a working directory of
// its own, over output that held a line. The pass ends its batch with one
// repaint and leaves the database file as it found it, or absent.
TFailedPass FailingPass(const TSetUp& setUp, const TSelection& selection) {
    TemporaryWorkingDirectory directory;
    setUp();
    const QString path = directory.filePath("Tavrinel.sqlite");
    const bool existed = QFileInfo::exists(path);
    TSQLConnection connection;
    CountingLines output;
    output.Add("old line");
    const int changesBefore = output.changes;
    TFailedPass failed;
    try {
        RunGenerationPass(selection, connection, output);
        ADD_FAILURE() << "the pass did not fail";
    } catch (const EDatabaseError& error) {
        failed.message = error.message();
    }
    EXPECT_FALSE(output.Updating());
    EXPECT_EQ(output.changes, changesBefore + 1);
    EXPECT_EQ(QFileInfo::exists(path), existed);
    failed.lines = output.Lines();
    failed.connected = connection.Connected();
    return failed;
}

class GenerationPassTest : public ::testing::Test {
protected:
    QStringList Run(const TSelection& selection) {
        RunGenerationPass(selection, connection, output);
        EXPECT_FALSE(output.Updating());
        return output.Lines();
    }

    TemporaryWorkingDirectory workingDirectory;
    TSQLConnection connection;
    CountingLines output;
};

TEST_F(GenerationPassTest, NameLine) {
    using enum TNameFormat;
    using enum TGender;
    const std::string danishManAndWelshWoman =
        std::string(NamesSchema) +
        "INSERT INTO RNames VALUES('Danish','male','Jens','P','Hansen');"
        "INSERT INTO RNames VALUES('Welsh','female','Cerys','B','Evans');";
    TSelection allCategories = Danish(Female);
    allCategories.categoryMode = TCategoryMode::All; // Danish stays checked
    const struct {
        const char* what;
        std::string database;
        TSelection selection;
        const char* line;
    } cases[] = {
        {"first name", Names, Danish(Female, FirstName), "Mette"},
        {"last name", Names, Danish(Female, LastName), "Nielsen"},
        {"first and last name", Names, Danish(Female, FirstAndLast), "Mette Nielsen"},
        {"with the middle initial", Names, Danish(Female, FirstInitialLast), "Mette K Nielsen"},
        {"an empty middle initial leaves two spaces", Names,
         Categories({"Polish"}, Male, FirstInitialLast), "Jan  Kowalski"},
        {"English is served by the Welsh rows", Names, Categories({"English"}, Female),
         "Cerys Evans"},
        {"no matching name writes the separators alone", Names,
         Categories({"Japanese"}, Male, FirstInitialLast), "  "},
        {"all categories filter by gender alone and ignore the checked boxes",
         danishManAndWelshWoman, allCategories, "Cerys Evans"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LinesOn(c.database, c.selection), QStringList({"Name:", c.line}));
    }
}

TEST_F(GenerationPassTest, SpecificModeWithNothingCheckedQueriesAndWritesNothing) {
    // No database file at all: any query would fail.
    output.Add("old line");
    TSelection selection = WithInformation(Danish(TGender::Male), 0, "Random country");
    selection.categories.clear();
    EXPECT_TRUE(Run(selection).isEmpty());
    EXPECT_FALSE(connection.Connected());
    EXPECT_FALSE(QFileInfo::exists(workingDirectory.filePath("Tavrinel.sqlite")));
}

TEST_F(GenerationPassTest, EachPassReplacesTheWholeOutput) {
    CreateNamesDatabase(Names);
    Run(Danish(TGender::Male));
    const int changes = output.changes;
    EXPECT_EQ(Run(Danish(TGender::Female)), QStringList({"Name:", "Mette Nielsen"}));
    EXPECT_EQ(output.changes, changes + 1); // one repaint per pass
}

TEST_F(GenerationPassTest, AddressAndTelephoneForAChosenCountry) {
    CreateNamesDatabase(Names + Addresses);
    using enum TInformationKind;
    const QString name = "Jens Hansen";
    const struct {
        int index;
        const char* country;
        TInformationKind kind;
        QStringList contact;
    } cases[] = {
        {29,
         "United States",
         AddressAndTelephone,
         {"", "Address:", "12 Oak Street", "Springfield, IL 62701", "",
          "Phone:", "(217) 555-0101"}},
        {29, "United States", Address, {"", "Address:", "12 Oak Street", "Springfield, IL 62701"}},
        {29, "United States", Telephone, {"", "Phone:", "(217) 555-0101"}},
        {28,
         "United Kingdom",
         AddressAndTelephone,
         {"", "Address:", "5 High Street", "London", "SW1A 1AA", "", "Phone:", "020 7946 0001"}},
        {12, "Germany", Address, {"", "Address:", "Hauptstraße 3", "10115 Berlin"}},
        {11, "France", Address, {"", "Address:", "8 Rue de la Paix", "75002 Paris"}},
        {30,
         "Uruguay",
         AddressAndTelephone,
         {"", "Address:", "Avenida 18 de Julio 1200", "11000 Montevideo", "",
          "Phone:", "29001234"}},
        // A country without rows: labels with empty values, the city line a single space.
        {9, "Estonia", AddressAndTelephone, {"", "Address:", "", " ", "", "Phone:", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.country);
        const QStringList lines =
            Run(WithInformation(Danish(TGender::Male), c.index, c.country, c.kind));
        EXPECT_EQ(lines, QStringList({"Name:", name}) + c.contact);
    }
}

TEST_F(GenerationPassTest, RandomCountryAddsTheCountryLine) {
    using enum TInformationKind;
    const struct {
        const char* row;
        TInformationKind kind;
        QStringList contact;
    } cases[] = {
        {"('United States','12 Oak Street','Springfield','IL','62701','(217) 555-0101')",
         AddressAndTelephone,
         {"", "Address:", "12 Oak Street", "Springfield, IL 62701", "United States", "",
          "Phone:", "(217) 555-0101"}},
        {"('united kingdom','1 Park Row','Leeds',NULL,'LS1 5AB','0113 496 0000')",
         Address,
         {"", "Address:", "1 Park Row", "Leeds", "LS1 5AB", "united kingdom"}},
        {"('Denmark','Vestergade 4','Aarhus C','','8000','86 12 34 56')",
         Telephone,
         {"", "Phone:", "86 12 34 56"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // A database holding this one address.
        const std::string database =
            Names + AddressSchema + "INSERT INTO RAddress VALUES" + c.row + ";";
        EXPECT_EQ(
            LinesOn(database, WithInformation(Danish(TGender::Male), 0, "Random country", c.kind)),
            QStringList({"Name:", "Jens Hansen"}) + c.contact);
    }
}

TEST_F(GenerationPassTest, AFailedPassSaysWhyAndKeepsOnlyTheLinesBeforeTheFailure) {
    const struct {
        const char* what;
        TSetUp setUp;
        TSelection selection;
        const char* message;
        QStringList lines;
        bool connected;
    } cases[] = {
        {"no database file, and none is created",
         NoFile(),
         Danish(TGender::Male),
         "unable to open database file",
         {},
         false},
        {"no names table",
         Database(AddressSchema),
         Danish(TGender::Male),
         "no such table: RNames",
         {},
         true},
        {"a missing column ends the pass after the name label",
         Database("CREATE TABLE RNames(NAME_SET, GENDER, GivenName, MiddleInitial);"
                  "INSERT INTO RNames VALUES('Danish','male','Jens','P');"),
         Danish(TGender::Male),
         "Field 'Surname' not found",
         {"Name:"},
         true},
        {"an address failure keeps the name lines",
         Database(Names),
         WithInformation(Danish(TGender::Male), 0, "Random country"),
         "no such table: RAddress",
         {"Name:", "Jens Hansen"},
         true},
        {"a file that is no database",
         TextFile("This is a text file, not a names database.\n"),
         Danish(TGender::Male),
         "file is not a database",
         {},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TFailedPass failed = FailingPass(c.setUp, c.selection);
        EXPECT_EQ(failed.message, c.message);
        EXPECT_EQ(failed.lines, c.lines);
        EXPECT_EQ(failed.connected, c.connected);
    }
}

TEST_F(GenerationPassTest, TheOutputKeepsWorkingAfterAFailedPass) {
    CreateNamesDatabase(Names);
    EXPECT_THROW(RunGenerationPass(WithInformation(Danish(TGender::Male), 0, "Random country"),
                                   connection, output),
                 EDatabaseError);
    EXPECT_EQ(Run(Danish(TGender::Female)), QStringList({"Name:", "Mette Nielsen"}));
}

TEST_F(GenerationPassTest, MissingColumnsAreReportedInReadingOrder) {
    using enum TNameFormat;
    using enum TInformationKind;
    // Each table lacks columns; the first one a reader of the lines meets is named.
    const struct {
        const char* names;
        const char* addresses;
        TNameFormat format;
        TInformationKind kind;
        const char* message;
    } cases[] = {
        {"RNames(NAME_SET, GENDER)", nullptr, FirstName, Address, "Field 'GivenName' not found"},
        {"RNames(NAME_SET, GENDER)", nullptr, LastName, Address, "Field 'Surname' not found"},
        {"RNames(NAME_SET, GENDER)", nullptr, FirstAndLast, Address, "Field 'GivenName' not found"},
        {"RNames(NAME_SET, GENDER)", nullptr, FirstInitialLast, Address,
         "Field 'GivenName' not found"},
        {"RNames(NAME_SET, GENDER, GivenName, Surname)", nullptr, FirstInitialLast, Address,
         "Field 'MiddleInitial' not found"},
        {"RNames(NAME_SET, GENDER, Surname)", "RAddress(Country, Telephone)", LastName, Address,
         "Field 'Street' not found"},
        {"RNames(NAME_SET, GENDER, Surname)", "RAddress(Country, Street, Telephone)", LastName,
         AddressAndTelephone, "Field 'City' not found"},
        {"RNames(NAME_SET, GENDER, Surname)", "RAddress(Country, Street, City, ZipCode)", LastName,
         Address, "Field 'State' not found"},
        {"RNames(NAME_SET, GENDER, Surname)", "RAddress(Country, Street, City, State)", LastName,
         Address, "Field 'ZipCode' not found"},
        {"RNames(NAME_SET, GENDER, Surname)", "RAddress(Street, City, State, ZipCode)", LastName,
         Address, "Field 'Country' not found"},
        {"RNames(NAME_SET, GENDER, Surname)", "RAddress(Country, Street, City, State, ZipCode)",
         LastName, AddressAndTelephone, "Field 'Telephone' not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.names) + " " + (c.addresses ? c.addresses : ""));
        std::string sql = std::string("CREATE TABLE ") + c.names +
                          "; INSERT INTO RNames(NAME_SET, GENDER) VALUES('Danish','male');";
        if (c.addresses)
            sql += std::string("CREATE TABLE ") + c.addresses +
                   "; INSERT INTO RAddress DEFAULT VALUES;";
        TSelection selection = Danish(TGender::Male, c.format);
        if (c.addresses)
            selection = WithInformation(selection, 0, "Random country", c.kind);
        EXPECT_EQ(FailingPass(Database(sql), selection).message, c.message);
    }
}

TEST_F(GenerationPassTest, EachFormatAndKindReadsOnlyItsOwnColumns) {
    using enum TNameFormat;
    using enum TInformationKind;
    // Tables holding only the columns the lines need.
    const struct {
        const char* sql;
        TNameFormat format;
        std::optional<TInformationKind> kind;
        QStringList lines;
    } cases[] = {
        {"CREATE TABLE RNames(NAME_SET, GENDER, GivenName);"
         "INSERT INTO RNames VALUES('Danish','male','Jens');",
         FirstName,
         std::nullopt,
         {"Name:", "Jens"}},
        {"CREATE TABLE RNames(NAME_SET, GENDER, Surname);"
         "INSERT INTO RNames VALUES('Danish','male','Hansen');",
         LastName,
         std::nullopt,
         {"Name:", "Hansen"}},
        {"CREATE TABLE RNames(NAME_SET, GENDER, GivenName, Surname);"
         "INSERT INTO RNames VALUES('Danish','male','Jens','Hansen');",
         FirstAndLast,
         std::nullopt,
         {"Name:", "Jens Hansen"}},
        {"CREATE TABLE RNames(NAME_SET, GENDER, GivenName);"
         "INSERT INTO RNames VALUES('Danish','male','Jens');"
         "CREATE TABLE RAddress(Telephone); INSERT INTO RAddress VALUES('5');",
         FirstName,
         Telephone,
         {"Name:", "Jens", "", "Phone:", "5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        TSelection selection = Danish(TGender::Male, c.format);
        if (c.kind)
            selection = WithInformation(selection, 0, "Random country", *c.kind);
        EXPECT_EQ(LinesOn(c.sql, selection), c.lines);
    }
}

} // namespace
