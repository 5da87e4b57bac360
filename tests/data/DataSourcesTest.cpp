#include "databuild/AddressSources.h"
#include "databuild/NameSources.h"
#include "generation/Random.h"
#include "databuild/SourceError.h"
#include "databuild/TsvReader.h"
#include "support/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace tavrinel::databuild;
using tavrinel::Random;

namespace {

const QDir Data(QStringLiteral(TAVRINEL_DATA_DIR));

// Every category caption of the window but "English", which "Welsh" serves.
const QStringList NameSets = {"American",  "Arabic",    "Australian", "Brazilian", "Chechen",
                              "Chinese",   "Croatian",  "Czech",      "Danish",    "Dutch",
                              "Eritrean",  "Finnish",   "French",     "German",    "Greenlandish",
                              "Hispanic",  "Hungarian", "Icelandic",  "Italian",   "Japanese",
                              "Norwegian", "Persian",   "Polish",     "Russian",   "Scottish",
                              "Slovenian", "Swedish",   "Vietnamese", "Welsh"};

// The country items 1 to 30 of the window.
const QStringList Countries = {
    "Australia",      "Austria",     "Belgium",  "Brazil",         "Canada",        "Cyprus",
    "Czech Republic", "Denmark",     "Estonia",  "Finland",        "France",        "Germany",
    "Greenland",      "Hungary",     "Iceland",  "Italy",          "Netherlands",   "New Zealand",
    "Norway",         "Poland",      "Portugal", "Slovenia",       "South Africa",  "Spain",
    "Sweden",         "Switzerland", "Tunisia",  "United Kingdom", "United States", "Uruguay"};

QString CleanTextProblem(const QString& text) {
    if (text.isEmpty())
        return "empty";
    if (text != text.trimmed())
        return "leading or trailing white space";
    if (text.contains("  "))
        return "double space";
    if (text != text.normalized(QString::NormalizationForm_C))
        return "not NFC";
    return {};
}

TEST(NameSourcesTest, EveryCategoryHasEnoughDistinctCleanNames) {
    QStringList found;
    for (const QString& file : QDir(Data.filePath("names")).entryList({"*.tsv"}, QDir::Files)) {
        const QString path = Data.filePath("names/" + file);
        const NameCategory category = LoadNameCategory(path);
        found << category.name;
        for (const Gender gender : BothGenders) {
            EXPECT_GE(category.GivenNames(gender).size(), 60)
                << category.name.toStdString() << " " << GenderWord(gender).toStdString();
            EXPECT_GE(category.Surnames(gender).size(), 80)
                << category.name.toStdString() << " " << GenderWord(gender).toStdString();
        }

        QSet<QString> lines;
        QSet<QString> anySurnames;
        QSet<QString> genderedSurnames;
        for (const TsvRow& row : ReadTsvWithHeader(path, {"field", "gender", "name"})) {
            const QString where = QStringLiteral("%1:%2").arg(file).arg(row.line);
            EXPECT_FALSE(lines.contains(row.fields.join('\t')))
                << "duplicate at " << where.toStdString();
            lines.insert(row.fields.join('\t'));
            const QString problem = CleanTextProblem(row.fields[2]);
            EXPECT_TRUE(problem.isEmpty()) << where.toStdString() << ": " << problem.toStdString();
            if (row.fields[0] == "surname")
                (row.fields[1] == "any" ? anySurnames : genderedSurnames).insert(row.fields[2]);
        }
        EXPECT_TRUE((anySurnames & genderedSurnames).isEmpty()) << file.toStdString();
    }
    found.sort();
    EXPECT_EQ(found, NameSets);
}

TEST(NameSourcesTest, InflectedSurnamesAgreeWithTheGender) {
    const struct {
        const char* category;
        const char* male;
        const char* female;
    } rules[] = {
        {"Russian", "(ov|ev|yov|in|yn|sky|skiy|oy|iy|yy)$", "(ova|eva|yova|ina|yna|skaya|aya)$"},
        {"Chechen", "(ov|ev|yev|in)$", "(ova|eva|yeva|ina)$"},
        {"Icelandic", "son$", "dóttir$"},
        {"Czech", "[^á]$", "á$"},
    };
    for (const auto& rule : rules) {
        const NameCategory category =
            LoadNameCategory(Data.filePath(QStringLiteral("names/%1.tsv").arg(rule.category)));
        const QRegularExpression male(QString::fromUtf8(rule.male));
        const QRegularExpression female(QString::fromUtf8(rule.female));
        for (const QString& surname : category.Surnames(Gender::Male))
            EXPECT_TRUE(male.match(surname).hasMatch())
                << rule.category << " " << surname.toStdString();
        for (const QString& surname : category.Surnames(Gender::Female))
            EXPECT_TRUE(female.match(surname).hasMatch())
                << rule.category << " " << surname.toStdString();
    }

    // Polish: the adjectival surnames take -ska, -cka, -dzka for women; the rest are shared.
    const NameCategory polish = LoadNameCategory(Data.filePath("names/Polish.tsv"));
    const QRegularExpression feminine("(ska|cka|dzka)$");
    for (const QString& surname : polish.Surnames(Gender::Female)) {
        if (!polish.Surnames(Gender::Male).contains(surname)) {
            EXPECT_TRUE(feminine.match(surname).hasMatch()) << surname.toStdString();
        }
    }
    for (const QString& surname : polish.Surnames(Gender::Male))
        EXPECT_FALSE(feminine.match(surname).hasMatch()) << surname.toStdString();
}

TEST(AddressSourcesTest, EveryCountryIsPresentWithRealisticPlaces) {
    const std::vector<CountrySource> countries = LoadCountries(Data.filePath("addresses"));
    QStringList names;
    for (const CountrySource& country : countries) {
        names << country.name;
        const std::string label = country.name.toStdString();
        const QRegularExpression zip(country.zipPattern);
        ASSERT_TRUE(zip.isValid()) << label;
        QSet<QString> cities;
        for (const Place& place : country.places) {
            cities.insert(place.city);
            EXPECT_TRUE(zip.match(place.zipCode).hasMatch())
                << label << " " << place.zipCode.toStdString();
            EXPECT_TRUE(CleanTextProblem(place.city).isEmpty())
                << label << " " << place.city.toStdString();
            EXPECT_EQ(place.state.isEmpty(), !country.usesState)
                << label << " " << place.city.toStdString();
        }
        EXPECT_GE(cities.size(), 25) << label;
        EXPECT_GE(country.streets.size(), 40) << label;
        for (const QString& street : country.streets)
            EXPECT_TRUE(CleanTextProblem(street).isEmpty()) << label << " " << street.toStdString();
        EXPECT_TRUE(country.streetFormat.contains("{number}") &&
                    country.streetFormat.contains("{street}"))
            << label;
    }
    names.sort();
    QStringList expected = Countries;
    expected.sort();
    EXPECT_EQ(names, expected);

    // Only these write "City, Region Postcode"; the United Kingdom has no region.
    QStringList withState;
    for (const CountrySource& country : countries) {
        if (country.usesState)
            withState << country.name;
    }
    EXPECT_EQ(withState, QStringList({"Australia", "Canada", "United States"}));
}

TEST(AddressSourcesTest, PhoneFormatsExpandToTheirCountrysPattern) {
    for (const CountrySource& country : LoadCountries(Data.filePath("addresses"))) {
        const QRegularExpression phone(country.phonePattern);
        ASSERT_TRUE(phone.isValid()) << country.name.toStdString();
        Random random = Random::ForStream(country.name);
        for (const Place& place : country.places) {
            const QString format =
                place.phoneFormat.isEmpty() ? country.phoneFormat : place.phoneFormat;
            for (int i = 0; i < 20; ++i) {
                const QString number = ExpandPhoneFormat(format, place.areaCode, random);
                EXPECT_TRUE(phone.match(number).hasMatch())
                    << country.name.toStdString() << " " << number.toStdString();
            }
        }
    }
}

TEST(SourceLoadingTest, BadSourcesAreRejectedWithTheirPlace) {
    tavrinel::testing::TemporaryWorkingDirectory directory;
    const struct {
        const char* content;
        const char* message;
    } cases[] = {
        {"name\tgender\tfield\n", "Bad.tsv: the first row must be"},
        {"field\tgender\tname\ngiven\tboth\tAlex\n",
         "Bad.tsv:2: gender must be male, female or any"},
        {"field\tgender\tname\ngiven\tany\tAlex\n",
         "Bad.tsv:2: a given name belongs to one gender"},
        {"field\tgender\tname\nnick\tmale\tAl\n", "Bad.tsv:2: field must be given or surname"},
        {"field\tgender\tname\ngiven\tmale\n", "Bad.tsv:2: expected 3 fields, found 2"},
        {"field\tgender\tname\ngiven\tmale\tAl\nsurname\tmale\tSmith\n",
         "Bad.tsv: no female given names or surnames"},
    };
    for (const auto& c : cases) {
        QFile file(directory.filePath("Bad.tsv"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        file.close();
        try {
            LoadNameCategory(file.fileName());
            ADD_FAILURE() << "accepted: " << c.content;
        } catch (const SourceError& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QString::fromUtf8(c.message)))
                << error.what();
        }
    }
}

} // namespace
