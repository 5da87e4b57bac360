#include "generation/GenerationPass.h"

#include "generation/OutputLines.h"
#include "store/Errors.h"
#include "store/SQLConnection.h"
#include "support/CountingLines.h"
#include "support/Fixtures.h"

#include <QFile>
#include <QFileInfo>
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

TSelection Danish(TGender gender, TNameFormat format = TNameFormat::FirstAndLast) {
    TSelection selection;
    selection.categoryMode = TCategoryMode::Specific;
    selection.categories = {"Danish"};
    selection.gender = gender;
    selection.nameFormat = format;
    return selection;
}

TSelection WithInformation(TSelection selection, int countryIndex, QString country,
                           TInformationKind kind = TInformationKind::AddressAndTelephone) {
    selection.includeInformation = true;
    selection.countryIndex = countryIndex;
    selection.country = std::move(country);
    selection.informationKind = kind;
    return selection;
}

class GenerationPassTest : public ::testing::Test {
protected:
    QStringList Run(const TSelection& selection) {
        RunGenerationPass(selection, connection, output);
        EXPECT_FALSE(output.Updating());
        return output.Lines();
    }

    // Runs a pass that must fail; returns the message and checks the batch ended.
    QString Failure(const TSelection& selection) {
        const int changesBefore = output.changes;
        try {
            RunGenerationPass(selection, connection, output);
        } catch (const TavrinelError& error) {
            EXPECT_FALSE(output.Updating());
            EXPECT_EQ(output.changes, changesBefore + 1);
            return error.message();
        }
        ADD_FAILURE() << "the pass did not fail";
        return {};
    }

    TemporaryWorkingDirectory workingDirectory;
    TSQLConnection connection;
    CountingLines output;
};

TEST_F(GenerationPassTest, NameLineByFormat) {
    CreateNamesDatabase(Names);
    const struct {
        TNameFormat format;
        const char* line;
    } cases[] = {
        {TNameFormat::FirstName, "Mette"},
        {TNameFormat::LastName, "Nielsen"},
        {TNameFormat::FirstAndLast, "Mette Nielsen"},
        {TNameFormat::FirstInitialLast, "Mette K Nielsen"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(Danish(TGender::Female, c.format)), QStringList({"Name:", c.line}));
}

TEST_F(GenerationPassTest, EmptyMiddleInitialLeavesTwoSpaces) {
    CreateNamesDatabase(Names);
    TSelection selection = Danish(TGender::Male, TNameFormat::FirstInitialLast);
    selection.categories = {"Polish"};
    EXPECT_EQ(Run(selection), QStringList({"Name:", "Jan  Kowalski"}));
}

TEST_F(GenerationPassTest, EnglishIsServedByWelshRows) {
    CreateNamesDatabase(Names);
    TSelection selection = Danish(TGender::Female);
    selection.categories = {"English"};
    EXPECT_EQ(Run(selection), QStringList({"Name:", "Cerys Evans"}));
}

TEST_F(GenerationPassTest, ModeAllFiltersByGenderAloneAndIgnoresCheckedBoxes) {
    CreateNamesDatabase(std::string(NamesSchema) +
                        "INSERT INTO RNames VALUES('Danish','male','Jens','P','Hansen');"
                        "INSERT INTO RNames VALUES('Welsh','female','Cerys','B','Evans');");
    TSelection selection = Danish(TGender::Female);
    selection.categoryMode = TCategoryMode::All; // Danish stays checked
    EXPECT_EQ(Run(selection), QStringList({"Name:", "Cerys Evans"}));
}

TEST_F(GenerationPassTest, NoMatchingNameWritesTheSeparatorsAlone) {
    CreateNamesDatabase(Names);
    TSelection selection = Danish(TGender::Male, TNameFormat::FirstInitialLast);
    selection.categories = {"Japanese"};
    EXPECT_EQ(Run(selection), QStringList({"Name:", "  "}));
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
        const QStringList lines =
            Run(WithInformation(Danish(TGender::Male), c.index, c.country, c.kind));
        EXPECT_EQ(lines, QStringList({"Name:", name}) + c.contact) << c.country;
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
        TemporaryWorkingDirectory directory; // a database holding this one address
        CreateNamesDatabase(Names + AddressSchema + "INSERT INTO RAddress VALUES" + c.row + ";");
        TSQLConnection fresh;
        TStrings lines;
        RunGenerationPass(WithInformation(Danish(TGender::Male), 0, "Random country", c.kind),
                          fresh, lines);
        EXPECT_EQ(lines.Lines(), QStringList({"Name:", "Jens Hansen"}) + c.contact) << c.row;
    }
}

TEST_F(GenerationPassTest, MissingDatabaseFailsWithNothingWrittenAndNoFileCreated) {
    output.Add("old line");
    EXPECT_EQ(Failure(Danish(TGender::Male)), "unable to open database file");
    EXPECT_TRUE(output.Lines().isEmpty());
    EXPECT_FALSE(connection.Connected());
    EXPECT_FALSE(QFileInfo::exists(workingDirectory.filePath("Tavrinel.sqlite")));
}

TEST_F(GenerationPassTest, NameQueryFailuresLeaveTheOutputEmpty) {
    CreateNamesDatabase(AddressSchema);
    EXPECT_EQ(Failure(Danish(TGender::Male)), "no such table: RNames");
    EXPECT_TRUE(output.Lines().isEmpty());
}

TEST_F(GenerationPassTest, MissingColumnEndsThePassAfterTheNameLabel) {
    CreateNamesDatabase("CREATE TABLE RNames(NAME_SET, GENDER, GivenName, MiddleInitial);"
                        "INSERT INTO RNames VALUES('Danish','male','Jens','P');");
    EXPECT_EQ(Failure(Danish(TGender::Male)), "Field 'Surname' not found");
    EXPECT_EQ(output.Lines(), QStringList({"Name:"}));
}

TEST_F(GenerationPassTest, AddressFailureKeepsTheNameLines) {
    CreateNamesDatabase(Names);
    EXPECT_EQ(Failure(WithInformation(Danish(TGender::Male), 0, "Random country")),
              "no such table: RAddress");
    EXPECT_EQ(output.Lines(), QStringList({"Name:", "Jens Hansen"}));

    // The output keeps working normally after a failed pass.
    EXPECT_EQ(Run(Danish(TGender::Female)), QStringList({"Name:", "Mette Nielsen"}));
}

TEST_F(GenerationPassTest, FileThatIsNoDatabase) {
    QFile file(workingDirectory.filePath("Tavrinel.sqlite"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("This is a text file, not a names database.\n");
    file.close();
    EXPECT_EQ(Failure(Danish(TGender::Male)), "file is not a database");
    EXPECT_TRUE(output.Lines().isEmpty());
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
        TemporaryWorkingDirectory directory;
        std::string sql = std::string("CREATE TABLE ") + c.names +
                          "; INSERT INTO RNames(NAME_SET, GENDER) VALUES('Danish','male');";
        if (c.addresses)
            sql += std::string("CREATE TABLE ") + c.addresses +
                   "; INSERT INTO RAddress DEFAULT VALUES;";
        CreateNamesDatabase(sql);
        TSQLConnection fresh;
        TStrings lines;
        TSelection selection = Danish(TGender::Male, c.format);
        if (c.addresses)
            selection = WithInformation(selection, 0, "Random country", c.kind);
        try {
            RunGenerationPass(selection, fresh, lines);
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const EDatabaseError& error) {
            EXPECT_EQ(error.message(), c.message)
                << c.names << " " << (c.addresses ? c.addresses : "");
        }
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
        TemporaryWorkingDirectory directory;
        CreateNamesDatabase(c.sql);
        TSQLConnection fresh;
        TStrings lines;
        TSelection selection = Danish(TGender::Male, c.format);
        if (c.kind)
            selection = WithInformation(selection, 0, "Random country", *c.kind);
        RunGenerationPass(selection, fresh, lines);
        EXPECT_EQ(lines.Lines(), c.lines) << c.sql;
    }
}

} // namespace
