#include "databuild/AddressSources.h"
#include "databuild/DatabaseWriter.h"
#include "generation/GenerationPass.h"
#include "generation/OutputLines.h"
#include "store/SQLConnection.h"
#include "store/SqliteHandles.h"
#include "support/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <functional>
#include <gtest/gtest.h>

using namespace tavrinel;
using namespace tavrinel::databuild;

namespace {

const QDir Data(QStringLiteral(TAVRINEL_DATA_DIR));
const QString BundledDatabase = QStringLiteral(TAVRINEL_DATABASE_PATH);

// Runs `sql` on `path` read-only and hands every row's text columns to `each`.
void ForEachRow(const QString& path, const char* sql,
                const std::function<void(const QStringList&)>& each) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    const DatabaseHandle db(raw);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db.get(), sql, -1, &statement, nullptr), SQLITE_OK) << sql;
    const StatementHandle owned(statement);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        QStringList row;
        for (int column = 0; column < sqlite3_column_count(statement); ++column)
            row << QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
        each(row);
    }
}

QString Dump(const QString& path) {
    QString dump;
    const auto append = [&dump](const QStringList& row) {
        dump += row.join('\t') + '\n';
    };
    ForEachRow(path, "SELECT * FROM RNames ORDER BY rowid", append);
    ForEachRow(path, "SELECT * FROM RAddress ORDER BY rowid", append);
    return dump;
}

TEST(BundledDatabaseTest, EveryCategoryAndGenderHasEnoughDistinctRows) {
    QMap<QString, int> counts;
    ForEachRow(BundledDatabase,
               "SELECT NAME_SET, GENDER, count(*), count(DISTINCT GivenName || '|' || "
               "MiddleInitial || '|' || Surname) FROM RNames GROUP BY 1, 2",
               [&](const QStringList& row) {
                   counts[row[0] + '/' + row[1]] = row[2].toInt();
                   EXPECT_EQ(row[2], row[3]) << "duplicate rows in " << row[0].toStdString();
               });
    EXPECT_EQ(counts.size(), 2 * 29);
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        EXPECT_GE(it.value(), 400) << it.key().toStdString();
    EXPECT_FALSE(counts.contains("English/male"));
    EXPECT_TRUE(counts.contains("Welsh/female"));
}

TEST(BundledDatabaseTest, NameFieldsAreCleanText) {
    int rows = 0;
    ForEachRow(BundledDatabase,
               "SELECT GENDER, GivenName, MiddleInitial, Surname, typeof(GivenName), "
               "typeof(MiddleInitial), typeof(Surname) FROM RNames",
               [&](const QStringList& row) {
                   ++rows;
                   EXPECT_TRUE(row[0] == "male" || row[0] == "female") << row[0].toStdString();
                   for (int i = 1; i <= 3; ++i) {
                       EXPECT_FALSE(row[i].isEmpty());
                       EXPECT_EQ(row[i], row[i].trimmed());
                       EXPECT_EQ(row[i], row[i].normalized(QString::NormalizationForm_C));
                       EXPECT_EQ(row[i + 3], "text");
                   }
                   EXPECT_EQ(row[2].size(), 1) << row[2].toStdString();
                   EXPECT_TRUE(row[2].at(0).isUpper()) << row[2].toStdString();
               });
    EXPECT_GT(rows, 0);
}

TEST(BundledDatabaseTest, AddressesMatchTheirCountrysFormats) {
    QMap<QString, CountrySource> countries;
    for (const CountrySource& country : LoadCountries(Data.filePath("addresses")))
        countries.insert(country.name, country);

    QMap<QString, int> counts;
    ForEachRow(BundledDatabase,
               "SELECT Country, Street, City, State, ZipCode, Telephone, typeof(ZipCode), "
               "typeof(Telephone) FROM RAddress",
               [&](const QStringList& row) {
                   const std::string label = (row[0] + " " + row[2]).toStdString();
                   ASSERT_TRUE(countries.contains(row[0])) << label;
                   const CountrySource& country = countries[row[0]];
                   ++counts[row[0]];
                   EXPECT_TRUE(QRegularExpression(country.zipPattern).match(row[4]).hasMatch())
                       << label << " " << row[4].toStdString();
                   EXPECT_TRUE(QRegularExpression(country.phonePattern).match(row[5]).hasMatch())
                       << label << " " << row[5].toStdString();
                   EXPECT_EQ(row[3].isEmpty(), !country.usesState) << label;
                   EXPECT_EQ(row[6], "text");
                   EXPECT_EQ(row[7], "text");
                   for (int i = 1; i <= 2; ++i)
                       EXPECT_EQ(row[i], row[i].normalized(QString::NormalizationForm_C));
               });
    EXPECT_EQ(counts.size(), 30);
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        EXPECT_GE(it.value(), 200) << it.key().toStdString();
    EXPECT_TRUE(countries["United Kingdom"].places.size() > 0);
    ForEachRow(BundledDatabase,
               "SELECT count(*) FROM RAddress WHERE Country='United Kingdom' "
               "AND State <> ''",
               [](const QStringList& row) { EXPECT_EQ(row[0], "0"); });
}

TEST(BundledDatabaseTest, BuildingTwiceGivesTheSameFile) {
    tavrinel::testing::TemporaryWorkingDirectory directory;
    const DatabaseContent first = GenerateContent(Data.path());
    const DatabaseContent second = GenerateContent(Data.path());
    EXPECT_TRUE(first.names == second.names);
    EXPECT_TRUE(first.addresses == second.addresses);

    WriteDatabase(directory.filePath("one.sqlite"), first);
    WriteDatabase(directory.filePath("two.sqlite"), second);
    QFile one(directory.filePath("one.sqlite"));
    QFile two(directory.filePath("two.sqlite"));
    ASSERT_TRUE(one.open(QIODevice::ReadOnly) && two.open(QIODevice::ReadOnly));
    EXPECT_TRUE(one.readAll() == two.readAll());
    // The database the build ships holds exactly this content.
    EXPECT_EQ(Dump(directory.filePath("one.sqlite")), Dump(BundledDatabase));
}

// Every category of the grid and every country of the list gives a full
// record from the bundled database.
TEST(BundledDatabaseTest, EveryCategoryAndCountryGeneratesARecord) {
    tavrinel::testing::TemporaryWorkingDirectory directory;
    ASSERT_TRUE(QFile::copy(BundledDatabase, directory.filePath("Tavrinel.sqlite")));
    TSQLConnection connection;
    TStrings output;
    QStringList categories = {"English"};
    ForEachRow(BundledDatabase, "SELECT DISTINCT NAME_SET FROM RNames",
               [&](const QStringList& row) { categories << row[0]; });
    QStringList countries;
    ForEachRow(BundledDatabase, "SELECT DISTINCT Country FROM RAddress",
               [&](const QStringList& row) { countries << row[0]; });

    for (int i = 0; i < categories.size(); ++i) {
        TSelection selection;
        selection.categoryMode = TCategoryMode::Specific;
        selection.categories = {categories[i]};
        selection.gender = i % 2 ? TGender::Female : TGender::Male;
        selection.nameFormat = TNameFormat::FirstInitialLast;
        selection.includeInformation = true;
        selection.countryIndex = 1 + i % countries.size();
        selection.country = countries[i % countries.size()];
        RunGenerationPass(selection, connection, output);
        const QStringList lines = output.Lines();
        ASSERT_GE(lines.size(), 9) << categories[i].toStdString();
        EXPECT_EQ(lines[1].split(' ').size() >= 3, true) << lines[1].toStdString();
        EXPECT_FALSE(lines[4].isEmpty()) << selection.country.toStdString();     // street
        EXPECT_FALSE(lines.last().isEmpty()) << selection.country.toStdString(); // telephone
    }
}

TEST(BundledDatabaseTest, PassesInARowGiveDifferentNames) {
    tavrinel::testing::TemporaryWorkingDirectory directory;
    ASSERT_TRUE(QFile::copy(BundledDatabase, directory.filePath("Tavrinel.sqlite")));
    TSQLConnection connection;
    TStrings output;
    TSelection selection; // all categories, male, first and last name
    QSet<QString> names;
    for (int pass = 0; pass < 20; ++pass) {
        RunGenerationPass(selection, connection, output);
        ASSERT_EQ(output.Lines().size(), 2);
        names.insert(output.Lines().at(1));
    }
    EXPECT_GT(names.size(), 10);
}

} // namespace
