#include "DatabaseRows.h"
#include "FairShare.h"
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
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace tavrinel;
using namespace tavrinel::databuild;

namespace {

using tavrinel::testing::BundledDatabase;
using tavrinel::testing::Data;
using tavrinel::testing::FairShareTolerance;
using tavrinel::testing::ForEachRow;

QString Dump(const QString& path) {
    QString dump;
    const auto append = [&dump](const QStringList& row) {
        dump += row.join('\t') + '\n';
    };
    ForEachRow(path, "SELECT * FROM RNames ORDER BY rowid", append);
    ForEachRow(path, "SELECT * FROM RAddress ORDER BY rowid", append);
    ForEachRow(path, "SELECT * FROM RPlace ORDER BY rowid", append);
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
        EXPECT_EQ(it.value(), NameRowsPerCategoryAndGender) << it.key().toStdString();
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
        EXPECT_EQ(it.value(), AddressRowsPerCountry) << it.key().toStdString();
    EXPECT_TRUE(countries["United Kingdom"].places.size() > 0);
    ForEachRow(BundledDatabase,
               "SELECT count(*) FROM RAddress WHERE Country='United Kingdom' "
               "AND State <> ''",
               [](const QStringList& row) { EXPECT_EQ(row[0], "0"); });
}

// A record's address finds the code its identity numbers carry by country,
// city and postcode: every address of the countries with codes has its place,
// and every place with a code is there once.
TEST(BundledDatabaseTest, EveryAddressOfACodedCountryFindsItsPlaceCode) {
    ForEachRow(BundledDatabase,
               "SELECT a.Country, a.City, a.ZipCode FROM RAddress a LEFT JOIN RPlace p "
               "ON p.Country = a.Country AND p.City = a.City AND p.ZipCode = a.ZipCode "
               "WHERE a.Country IN ('France', 'Italy', 'Brazil', 'Canada') AND p.IdCode IS NULL",
               [](const QStringList& row) { ADD_FAILURE() << row.join(' ').toStdString(); });

    QStringList coded;
    ForEachRow(BundledDatabase, "SELECT DISTINCT Country FROM RPlace ORDER BY 1",
               [&](const QStringList& row) { coded << row[0]; });
    EXPECT_EQ(coded, QStringList({"Brazil", "Canada", "France", "Italy"}));

    QSet<QString> sourcePlaces;
    for (const CountrySource& country : LoadCountries(Data.filePath("addresses"))) {
        for (const Place& place : country.places) {
            if (!place.idCode.isEmpty())
                sourcePlaces.insert(
                    QStringList({country.name, place.city, place.zipCode, place.idCode}).join('|'));
        }
    }
    QSet<QString> databasePlaces;
    int rows = 0;
    ForEachRow(BundledDatabase, "SELECT Country, City, ZipCode, IdCode FROM RPlace",
               [&](const QStringList& row) {
                   ++rows;
                   databasePlaces.insert(row.join('|'));
               });
    EXPECT_EQ(databasePlaces, sourcePlaces);
    EXPECT_EQ(rows, sourcePlaces.size());
}

TEST(BundledDatabaseTest, BuildingTwiceGivesTheSameFile) {
    tavrinel::testing::TemporaryWorkingDirectory directory;
    const DatabaseContent first = GenerateContent(Data.path());
    const DatabaseContent second = GenerateContent(Data.path());
    EXPECT_TRUE(first.names == second.names);
    EXPECT_TRUE(first.addresses == second.addresses);
    EXPECT_TRUE(first.placeCodes == second.placeCodes);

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

// Rows per category and gender ("Polish/female"), and per value of `column`
// within them.
struct NameCounts {
    QMap<QString, int> rows;
    QMap<QString, QMap<QString, int>> byValue;
};

NameCounts CountNames(const char* column) {
    NameCounts counts;
    const QByteArray sql =
        QStringLiteral("SELECT NAME_SET, GENDER, %1, count(*) FROM RNames GROUP BY 1, 2, 3")
            .arg(QLatin1String(column))
            .toUtf8();
    ForEachRow(BundledDatabase, sql.constData(), [&](const QStringList& row) {
        const QString key = row[0] + '/' + row[1];
        counts.rows[key] += row[3].toInt();
        counts.byValue[key][row[2]] = row[3].toInt();
    });
    return counts;
}

double ShareOf(const std::vector<WeightedText>& list, const WeightedText& entry) {
    Weight total = 0;
    for (const WeightedText& each : list)
        total += each.weight;
    return static_cast<double>(entry.weight) / static_cast<double>(total);
}

const WeightedText& Commonest(const std::vector<WeightedText>& list) {
    return *std::max_element(list.begin(), list.end(),
                             [](const auto& a, const auto& b) { return a.weight < b.weight; });
}

// The commonest surname of a category fills about its weight's share of the
// rows, however much its combinations are redrawn to keep rows distinct.
TEST(BundledDatabaseTest, CommonestSurnamesHoldTheirWeightShare) {
    const struct {
        const char* category;
        QStringList male;   // the commonest surname for men (either of these)
        QStringList female; // and for women
    } cases[] = {
        {"Vietnamese", {"Nguyễn"}, {"Nguyễn"}},
        {"Chinese", {"Wang", "Li"}, {"Wang", "Li"}},
        {"German", {"Müller"}, {"Müller"}},
        {"Polish", {"Nowak"}, {"Nowak"}},
        {"American", {"Smith"}, {"Smith"}},
        {"Russian", {"Ivanov", "Smirnov"}, {"Ivanova", "Smirnova"}},
        {"Hispanic", {"García"}, {"García"}},
        {"Japanese", {"Sato", "Satō"}, {"Sato", "Satō"}},
    };
    const NameCounts counts = CountNames("Surname");
    for (const auto& c : cases) {
        const NameCategory category =
            LoadNameCategory(Data.filePath(QStringLiteral("names/%1.tsv").arg(c.category)));
        for (const Gender gender : BothGenders) {
            const std::string label =
                category.name.toStdString() + " " + GenderWord(gender).toStdString();
            const WeightedText& commonest = Commonest(category.Surnames(gender));
            EXPECT_TRUE((gender == Gender::Male ? c.male : c.female).contains(commonest.text))
                << label << ": " << commonest.text.toStdString();
            const QString key = category.name + '/' + GenderWord(gender);
            const int rows = counts.rows.value(key);
            ASSERT_GT(rows, 0) << label;
            const double expected = ShareOf(category.Surnames(gender), commonest);
            EXPECT_NEAR(counts.byValue[key].value(commonest.text) / double(rows), expected,
                        FairShareTolerance(expected, rows))
                << label << ": " << commonest.text.toStdString();
        }
    }
}

TEST(BundledDatabaseTest, LargestCitiesHoldMoreRowsThanSmallTowns) {
    const struct {
        const char* country;
        const char* largest;
        const char* small;
    } cases[] = {
        {"Germany", "Berlin", "Garmisch-Partenkirchen"},
        {"Australia", "Sydney", "Katherine"},
        {"United States", "New York", "Cheyenne"},
        {"France", "Paris", "Tarbes"},
        {"Poland", "Warszawa", "Tarnobrzeg"},
    };
    QMap<QString, int> rows;
    ForEachRow(BundledDatabase, "SELECT Country, City, count(*) FROM RAddress GROUP BY 1, 2",
               [&](const QStringList& row) { rows[row[0] + '/' + row[1]] = row[2].toInt(); });
    QSet<QString> places;
    for (const CountrySource& country : LoadCountries(Data.filePath("addresses"))) {
        for (const Place& place : country.places)
            places.insert(country.name + '/' + place.city);
    }
    for (const auto& c : cases) {
        const QString largest = QStringLiteral("%1/%2").arg(c.country, c.largest);
        const QString small = QStringLiteral("%1/%2").arg(c.country, c.small);
        ASSERT_TRUE(places.contains(largest) && places.contains(small)) << c.country;
        EXPECT_GT(rows.value(largest), 4 * std::max(1, rows.value(small)))
            << c.country << ": " << rows.value(largest) << " rows in " << c.largest << ", "
            << rows.value(small) << " in " << c.small;
    }
}

// Entries common enough to fill fifteen rows or more in a fair draw are all
// there: the weights reach every entry, not only the first ones.
TEST(BundledDatabaseTest, EveryCommonSourceEntryAppears) {
    constexpr double ExpectedRows = 15;
    const NameCounts givenNames = CountNames("GivenName");
    const NameCounts surnames = CountNames("Surname");
    for (const NameCategory& category : LoadNameCategories(Data.filePath("names"))) {
        for (const Gender gender : BothGenders) {
            const QString key = category.name + '/' + GenderWord(gender);
            const double threshold = ExpectedRows / NameRowsPerCategoryAndGender;
            const auto check = [&](const std::vector<WeightedText>& list,
                                   const NameCounts& counts) {
                for (const WeightedText& entry : list) {
                    if (ShareOf(list, entry) >= threshold) {
                        EXPECT_GT(counts.byValue[key].value(entry.text), 0)
                            << key.toStdString() << ": " << entry.text.toStdString();
                    }
                }
            };
            check(category.GivenNames(gender), givenNames);
            check(category.Surnames(gender), surnames);
        }
    }

    QMap<QString, QStringList> streetsOf;
    QSet<QString> places;
    ForEachRow(BundledDatabase, "SELECT Country, Street, City, ZipCode FROM RAddress",
               [&](const QStringList& row) {
                   streetsOf[row[0]] << row[1];
                   places.insert(row[0] + '/' + row[2] + '/' + row[3]);
               });
    const double threshold = ExpectedRows / AddressRowsPerCountry;
    for (const CountrySource& country : LoadCountries(Data.filePath("addresses"))) {
        Weight population = 0;
        for (const Place& place : country.places)
            population += place.population;
        for (const Place& place : country.places) {
            const double share =
                static_cast<double>(place.population) / static_cast<double>(population);
            if (share >= threshold) {
                EXPECT_TRUE(places.contains(country.name + '/' + place.city + '/' + place.zipCode))
                    << country.name.toStdString() << ": " << place.city.toStdString() << " "
                    << place.zipCode.toStdString();
            }
        }
        for (const WeightedText& street : country.streets) {
            if (ShareOf(country.streets, street) < threshold)
                continue;
            QString pattern = QRegularExpression::escape(country.streetFormat);
            pattern.replace(QRegularExpression::escape("{number}"), "[0-9]+");
            pattern.replace(QRegularExpression::escape("{street}"),
                            QRegularExpression::escape(street.text));
            const QRegularExpression line(QRegularExpression::anchoredPattern(pattern));
            EXPECT_TRUE(std::any_of(streetsOf[country.name].begin(), streetsOf[country.name].end(),
                                    [&](const QString& s) { return line.match(s).hasMatch(); }))
                << country.name.toStdString() << ": " << street.text.toStdString();
        }
    }
}

} // namespace
