#include "databuild/AddressSources.h"
#include "databuild/NameSources.h"
#include "databuild/SourceError.h"
#include "databuild/TsvReader.h"
#include "generation/Random.h"
#include "support/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <map>
#include <set>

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

// Weights and populations are rounded figures: at most two significant digits.
bool HasAtMostTwoSignificantDigits(const QString& number) {
    QString digits = number;
    digits.remove('.');
    while (digits.startsWith('0'))
        digits.remove(0, 1);
    if (!number.contains('.')) {
        while (digits.endsWith('0'))
            digits.chop(1);
    }
    return digits.size() <= 2;
}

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
            EXPECT_GE(category.GivenNames(gender).size(), 120)
                << category.name.toStdString() << " " << GenderWord(gender).toStdString();
            EXPECT_GE(category.Surnames(gender).size(), 150)
                << category.name.toStdString() << " " << GenderWord(gender).toStdString();
        }

        QSet<QString> lines;
        QSet<QString> anySurnames;
        QSet<QString> genderedSurnames;
        for (const TsvRow& row : ReadTsvWithHeader(path, {"field", "gender", "name", "weight"})) {
            const QString where = QStringLiteral("%1:%2").arg(file).arg(row.line);
            EXPECT_FALSE(lines.contains(row.fields.join('\t')))
                << "duplicate at " << where.toStdString();
            lines.insert(row.fields.join('\t'));
            const QString problem = CleanTextProblem(row.fields[2]);
            EXPECT_TRUE(problem.isEmpty()) << where.toStdString() << ": " << problem.toStdString();
            EXPECT_TRUE(HasAtMostTwoSignificantDigits(row.fields[3]))
                << where.toStdString() << ": weight " << row.fields[3].toStdString();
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
        for (const WeightedText& surname : category.Surnames(Gender::Male))
            EXPECT_TRUE(male.match(surname.text).hasMatch())
                << rule.category << " " << surname.text.toStdString();
        for (const WeightedText& surname : category.Surnames(Gender::Female))
            EXPECT_TRUE(female.match(surname.text).hasMatch())
                << rule.category << " " << surname.text.toStdString();
    }

    // Polish: the adjectival surnames (-ski, -cki, -ny ...) take -a for women
    // (-ska, -cka, -na ...); the rest are shared.
    const NameCategory polish = LoadNameCategory(Data.filePath("names/Polish.tsv"));
    QSet<QString> male;
    QSet<QString> female;
    for (const WeightedText& surname : polish.Surnames(Gender::Male))
        male.insert(surname.text);
    for (const WeightedText& surname : polish.Surnames(Gender::Female))
        female.insert(surname.text);
    for (const QString& surname : male - female)
        EXPECT_TRUE(surname.endsWith('i') || surname.endsWith('y')) << surname.toStdString();
    for (const QString& surname : female - male) {
        const QString stem = surname.chopped(1);
        EXPECT_TRUE(surname.endsWith('a') &&
                    (male.contains(stem + 'i') || male.contains(stem + 'y')))
            << surname.toStdString();
    }
}

// A patronymic is as common as the father's given name it is made from.
TEST(NameSourcesTest, IcelandicPatronymicsWeighAsTheFathersNames) {
    const NameCategory icelandic = LoadNameCategory(Data.filePath("names/Icelandic.tsv"));
    const auto weightOf = [](const std::vector<WeightedText>& list, const QString& name) {
        for (const WeightedText& entry : list) {
            if (entry.text == name)
                return entry.weight;
        }
        return Weight(0);
    };
    const struct {
        const char* father;
        const char* son;
        const char* daughter;
    } families[] = {
        {"Jón", "Jónsson", "Jónsdóttir"},
        {"Sigurður", "Sigurðsson", "Sigurðardóttir"},
        {"Guðmundur", "Guðmundsson", "Guðmundsdóttir"},
        {"Gunnar", "Gunnarsson", "Gunnarsdóttir"},
        {"Ólafur", "Ólafsson", "Ólafsdóttir"},
    };
    for (const auto& family : families) {
        const Weight father = weightOf(icelandic.GivenNames(Gender::Male), family.father);
        EXPECT_GT(father, 0u) << family.father;
        EXPECT_EQ(weightOf(icelandic.Surnames(Gender::Male), family.son), father) << family.son;
        EXPECT_EQ(weightOf(icelandic.Surnames(Gender::Female), family.daughter), father)
            << family.daughter;
    }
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
        QSet<QString> streets;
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
        // Greenland has fewer towns with a postcode of their own.
        if (country.name != "Greenland") {
            EXPECT_GE(country.places.size(), 60u) << label;
        }
        EXPECT_GE(country.streets.size(), 45u) << label;
        for (const WeightedText& street : country.streets) {
            EXPECT_TRUE(CleanTextProblem(street.text).isEmpty())
                << label << " " << street.text.toStdString();
            EXPECT_FALSE(streets.contains(street.text))
                << label << " " << street.text.toStdString();
            streets.insert(street.text);
        }
        const QString folder = Data.filePath("addresses/" + country.slug);
        const std::vector<TsvRow> placeRows = ReadTsv(folder + "/places.tsv");
        for (std::size_t i = 1; i < placeRows.size(); ++i)
            EXPECT_TRUE(HasAtMostTwoSignificantDigits(placeRows[i].fields[5]))
                << label << " places.tsv:" << placeRows[i].line;
        for (const TsvRow& row : ReadTsvWithHeader(folder + "/streets.tsv", {"Street", "Weight"}))
            EXPECT_TRUE(HasAtMostTwoSignificantDigits(row.fields[1]))
                << label << " streets.tsv:" << row.line;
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
            const QString format = PhoneFormatOf(country, place);
            for (int i = 0; i < 50; ++i) {
                const QString number = ExpandPhoneFormat(format, place.areaCode, random);
                EXPECT_TRUE(phone.match(number).hasMatch())
                    << country.name.toStdString() << " " << number.toStdString();
            }
        }
    }
}

std::map<QString, CountrySource> CountriesByName() {
    std::map<QString, CountrySource> countries;
    for (CountrySource& country : LoadCountries(Data.filePath("addresses")))
        countries.emplace(country.name, std::move(country));
    return countries;
}

// Only these countries' identity numbers carry a place code; the others' rows
// have none.
TEST(PlaceCodesTest, CodesHaveTheirCountrysShape) {
    const std::map<QString, QRegularExpression> shapes = {
        // INSEE commune or arrondissement code; Corsica is 2A and 2B.
        {"France", QRegularExpression("^([0-9]{5}|2[AB][0-9]{3})$")},
        // Cadastral code of an Italian comune (Z is for foreign states).
        {"Italy", QRegularExpression("^[A-M][0-9]{3}$")},
        // CPF fiscal region and first digit of a provincial SIN.
        {"Brazil", QRegularExpression("^[0-9]$")},
        {"Canada", QRegularExpression("^[1-7]$")},
    };
    for (const auto& [name, country] : CountriesByName()) {
        const auto shape = shapes.find(name);
        for (const Place& place : country.places) {
            const std::string label = (name + " " + place.city + " " + place.zipCode).toStdString();
            if (shape == shapes.end())
                EXPECT_TRUE(place.idCode.isEmpty()) << label;
            else
                EXPECT_TRUE(shape->second.match(place.idCode).hasMatch())
                    << label << ": " << place.idCode.toStdString();
        }
    }
}

// The département a French postcode belongs to: Corsica's 20xxx split into
// 2A (200xx-201xx) and 2B (202xx-206xx), the overseas départements have three
// digits. Monaco's 98000 is no French commune and has none.
QString DepartementOfPostcode(const QString& postcode) {
    if (postcode.startsWith("20"))
        return postcode < "20200" ? "2A" : "2B";
    if (postcode.startsWith("98"))
        return {};
    return postcode.left(postcode.startsWith("97") ? 3 : 2);
}

QString DepartementOfCommune(const QString& code) {
    return code.left(code.startsWith("97") ? 3 : 2);
}

TEST(PlaceCodesTest, FrenchCodesLieInThePostcodesDepartement) {
    const CountrySource france = CountriesByName().at("France");
    for (const Place& place : france.places)
        EXPECT_EQ(DepartementOfCommune(place.idCode).toStdString(),
                  DepartementOfPostcode(place.zipCode).toStdString())
            << place.city.toStdString() << " " << place.zipCode.toStdString() << " "
            << place.idCode.toStdString();
}

// A birth in Paris, Lyon or Marseille is registered under the arrondissement,
// which the postcode's last digits number.
TEST(PlaceCodesTest, FrenchArrondissementsCarryTheirOwnCode) {
    const struct {
        const char* city;
        const char* postcodeStart;
        const char* codeStart;
    } cities[] = {{"Paris", "750", "751"}, {"Marseille", "130", "132"}, {"Lyon", "6900", "6938"}};
    const CountrySource france = CountriesByName().at("France");
    for (const auto& city : cities) {
        int rows = 0;
        for (const Place& place : france.places) {
            if (place.city != city.city)
                continue;
            ++rows;
            ASSERT_TRUE(place.zipCode.startsWith(city.postcodeStart))
                << place.zipCode.toStdString();
            EXPECT_EQ(
                place.idCode.toStdString(),
                (city.codeStart + place.zipCode.mid(qstrlen(city.postcodeStart))).toStdString())
                << city.city << " " << place.zipCode.toStdString();
        }
        EXPECT_GT(rows, 1) << city.city;
    }
}

// Outside the arrondissements, a commune on several rows has one code and no
// two communes share one.
TEST(PlaceCodesTest, EachCommuneHasItsOwnCode) {
    const QStringList arrondissementCities = {"Paris", "Marseille", "Lyon"};
    const auto countries = CountriesByName();
    for (const char* name : {"France", "Italy"}) {
        std::map<QString, QString> codeOfCity;
        std::map<QString, QString> cityOfCode;
        for (const Place& place : countries.at(name).places) {
            if (arrondissementCities.contains(place.city))
                continue;
            const auto [city, newCity] = codeOfCity.emplace(place.city, place.idCode);
            EXPECT_EQ(city->second.toStdString(), place.idCode.toStdString())
                << name << " " << place.city.toStdString();
            const auto [code, newCode] = cityOfCode.emplace(place.idCode, place.city);
            EXPECT_EQ(code->second.toStdString(), place.city.toStdString())
                << name << " " << place.idCode.toStdString();
        }
    }
}

// The state of a Brazilian CEP, from the ranges Correios gives each state.
QString StateOfCep(const QString& cep) {
    const struct {
        int first;
        int last;
        const char* state;
    } ranges[] = {
        {1000, 19999, "SP"},  {20000, 28999, "RJ"}, {29000, 29999, "ES"}, {30000, 39999, "MG"},
        {40000, 48999, "BA"}, {49000, 49999, "SE"}, {50000, 56999, "PE"}, {57000, 57999, "AL"},
        {58000, 58999, "PB"}, {59000, 59999, "RN"}, {60000, 63999, "CE"}, {64000, 64999, "PI"},
        {65000, 65999, "MA"}, {66000, 68899, "PA"}, {68900, 68999, "AP"}, {69000, 69299, "AM"},
        {69300, 69399, "RR"}, {69400, 69899, "AM"}, {69900, 69999, "AC"}, {70000, 72799, "DF"},
        {72800, 76799, "GO"}, {76800, 76999, "RO"}, {77000, 77999, "TO"}, {78000, 78899, "MT"},
        {79000, 79999, "MS"}, {80000, 87999, "PR"}, {88000, 89999, "SC"}, {90000, 99999, "RS"},
    };
    const int prefix = cep.left(5).toInt();
    for (const auto& range : ranges) {
        if (prefix >= range.first && prefix <= range.last)
            return range.state;
    }
    return {};
}

// The ninth CPF digit: the Receita Federal fiscal region of the state.
TEST(PlaceCodesTest, BrazilianCodesAreTheStatesFiscalRegion) {
    const std::map<QString, QString> regionOfState = {
        {"DF", "1"}, {"GO", "1"}, {"MS", "1"}, {"MT", "1"}, {"TO", "1"}, {"AC", "2"}, {"AM", "2"},
        {"AP", "2"}, {"PA", "2"}, {"RO", "2"}, {"RR", "2"}, {"CE", "3"}, {"MA", "3"}, {"PI", "3"},
        {"AL", "4"}, {"PB", "4"}, {"PE", "4"}, {"RN", "4"}, {"BA", "5"}, {"SE", "5"}, {"MG", "6"},
        {"ES", "7"}, {"RJ", "7"}, {"SP", "8"}, {"PR", "9"}, {"SC", "9"}, {"RS", "0"},
    };
    std::map<QString, std::set<QString>> codesOfState;
    const CountrySource brazil = CountriesByName().at("Brazil");
    for (const Place& place : brazil.places) {
        const QString state = StateOfCep(place.zipCode);
        ASSERT_TRUE(regionOfState.contains(state)) << place.zipCode.toStdString();
        codesOfState[state].insert(place.idCode);
        EXPECT_EQ(place.idCode.toStdString(), regionOfState.at(state).toStdString())
            << place.city.toStdString() << " (" << state.toStdString() << ")";
    }
    for (const auto& [state, codes] : codesOfState)
        EXPECT_EQ(codes.size(), 1u) << state.toStdString();
    EXPECT_GE(codesOfState.size(), 20u);
}

// The first digit of a SIN issued in the province; Quebec's 2 and 3 and
// Ontario's 4 and 5 are written as the lower one.
TEST(PlaceCodesTest, CanadianCodesAreTheProvincesFirstSinDigit) {
    const std::map<QString, QString> digitOfProvince = {
        {"NB", "1"}, {"NL", "1"}, {"NS", "1"}, {"PE", "1"}, {"QC", "2"}, {"ON", "4"}, {"MB", "6"},
        {"SK", "6"}, {"AB", "6"}, {"NT", "6"}, {"NU", "6"}, {"BC", "7"}, {"YT", "7"},
    };
    const CountrySource canada = CountriesByName().at("Canada");
    for (const Place& place : canada.places) {
        ASSERT_TRUE(digitOfProvince.contains(place.state)) << place.state.toStdString();
        EXPECT_EQ(place.idCode.toStdString(), digitOfProvince.at(place.state).toStdString())
            << place.city.toStdString() << " " << place.state.toStdString();
    }
}

void WriteFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(content);
}

// Runs `load` and expects a SourceError whose message holds `message`.
template <typename Load> void ExpectRejected(Load load, const char* message, const char* what) {
    try {
        load();
        ADD_FAILURE() << "accepted: " << what;
    } catch (const SourceError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QString::fromUtf8(message)))
            << error.what() << "\n  expected: " << message;
    }
}

TEST(SourceLoadingTest, BadSourcesAreRejectedWithTheirPlace) {
    tavrinel::testing::TemporaryWorkingDirectory directory;
    const struct {
        const char* content;
        const char* message;
    } cases[] = {
        {"name\tgender\tfield\tweight\n", "Bad.tsv: the first row must be"},
        {"field\tgender\tname\ngiven\tmale\tAl\n", "Bad.tsv: the first row must be"},
        {"field\tgender\tname\tweight\ngiven\tboth\tAlex\t1\n",
         "Bad.tsv:2: gender must be male, female or any"},
        {"field\tgender\tname\tweight\ngiven\tany\tAlex\t1\n",
         "Bad.tsv:2: a given name belongs to one gender"},
        {"field\tgender\tname\tweight\nnick\tmale\tAl\t1\n",
         "Bad.tsv:2: field must be given or surname"},
        {"field\tgender\tname\tweight\ngiven\tmale\tAl\n", "Bad.tsv:2: expected 4 fields, found 3"},
        {"field\tgender\tname\tweight\ngiven\tmale\tAl\t1\nsurname\tmale\tSmith\t1\n",
         "Bad.tsv: no female given names or surnames"},
        {"field\tgender\tname\tweight\ngiven\tmale\tAl\tcommon\n",
         "Bad.tsv:2: weight \"common\" is not a positive number such as 38, 2.9 or 0.012"},
        {"field\tgender\tname\tweight\ngiven\tmale\tAl\t0\n", "Bad.tsv:2: weight \"0\" is not"},
        {"field\tgender\tname\tweight\n# comment\ngiven\tmale\tAl\t1.5\ngiven\tmale\tBo\t2\n",
         "Bad.tsv:4: 2 is more than the 1.5 of the row before: list commonest first"},
        {"field\tgender\tname\tweight\ngiven\tfemale\tAnn\t1\ngiven\tmale\tAl\t1\n",
         "Bad.tsv:3: \"given male\" after \"given female\": the rows go given male, given "
         "female, surname any, surname male, surname female"},
        {"field\tgender\tname\tweight\nsurname\tmale\tNowak\t2\nsurname\tany\tKowal\t1\n",
         "Bad.tsv:3: \"surname any\" after \"surname male\""},
        {"field\tgender\tname\tweight\ngiven\tmale\tAl\t2\ngiven\tmale\tAl\t1\n",
         "Bad.tsv:3: \"Al\" is listed twice"},
        {"field\tgender\tname\tweight\nsurname\tany\tNowak\t2\nsurname\tmale\tNowak\t1\n",
         "Bad.tsv:3: \"Nowak\" is listed twice"},
    };
    const QString path = directory.filePath("Bad.tsv");
    for (const auto& c : cases) {
        WriteFile(path, c.content);
        ExpectRejected([&] { LoadNameCategory(path); }, c.message, c.content);
    }
}

// Each group starts its own order; a surname drawn for a gender comes from
// the shared ones and that gender's forms.
TEST(SourceLoadingTest, NameSourceGroupsLoadWithTheirWeights) {
    tavrinel::testing::TemporaryWorkingDirectory directory;
    WriteFile(directory.filePath("Good.tsv"), "field\tgender\tname\tweight\n"
                                              "given\tmale\tAl\t2.9\n"
                                              "given\tmale\tBo\t2.9\n"
                                              "given\tfemale\tAnn\t38\n"
                                              "surname\tany\tNowak\t0.012\n"
                                              "surname\tmale\tKowalski\t5\n"
                                              "surname\tfemale\tKowalska\t6\n");
    const NameCategory category = LoadNameCategory(directory.filePath("Good.tsv"));
    EXPECT_EQ(category.name, "Good");
    const auto texts = [](const std::vector<WeightedText>& list) {
        QStringList result;
        for (const WeightedText& entry : list)
            result << QStringLiteral("%1 %2").arg(entry.text).arg(entry.weight);
        return result;
    };
    EXPECT_EQ(texts(category.GivenNames(Gender::Male)), QStringList({"Al 2900000", "Bo 2900000"}));
    EXPECT_EQ(texts(category.GivenNames(Gender::Female)), QStringList({"Ann 38000000"}));
    EXPECT_EQ(texts(category.Surnames(Gender::Male)),
              QStringList({"Nowak 12000", "Kowalski 5000000"}));
    EXPECT_EQ(texts(category.Surnames(Gender::Female)),
              QStringList({"Nowak 12000", "Kowalska 6000000"}));
}

TEST(SourceLoadingTest, BadAddressSourcesAreRejectedWithTheirPlace) {
    tavrinel::testing::TemporaryWorkingDirectory directory;
    const QString country = directory.filePath("fixture");
    QDir().mkpath(country);
    WriteFile(country + "/country.tsv", "name\tFixture\niso_code\tFX\ncalling_code\t999\n"
                                        "street_format\t{number} {street}\nnumber_max\t99\n"
                                        "phone_format\t{area} N## ####\nzip_pattern\t^[0-9]{4}$\n"
                                        "phone_pattern\t^.*$\nuses_state\tno\n");
    const QByteArray placesHeader = "City\tState\tZipCode\tAreaCode\tPhoneFormat\tPopulation\n";
    const QByteArray goodPlaces =
        placesHeader + "Big\t\t1000\t01\t\t47000\nSmall\t\t2000\t02\t\t3100\n";
    const QByteArray goodStreets = "Street\tWeight\nMain Street\t38\nHigh Street\t2.9\n";
    const struct {
        QByteArray places;
        QByteArray streets;
        const char* message;
    } cases[] = {
        {"City\tState\tZipCode\tAreaCode\tPhoneFormat\nBig\t\t1000\t01\t\n", goodStreets,
         "places.tsv: the first row must be"},
        {placesHeader + "Big\t\t1000\t01\t\t1.5\n", goodStreets,
         "places.tsv:2: \"1.5\" is not a positive whole number such as 47000"},
        {placesHeader + "Small\t\t2000\t02\t\t3100\nBig\t\t1000\t01\t\t47000\n", goodStreets,
         "places.tsv:3: 47000 is more than the 3100 of the row before: list commonest first"},
        {placesHeader + "Big\t\t1000\t01\t{area} [2-\t47000\n", goodStreets,
         "places.tsv:2: telephone format \"{area} [2-\": [ without ]"},
        {placesHeader + "Big\t\t1000\t\t\t47000\n", goodStreets,
         "places.tsv:2: telephone format \"{area} N## ####\": {area} for a place without one"},
        {goodPlaces, "Street\tWeight\nMain Street\tmany\n",
         "streets.tsv:2: weight \"many\" is not a positive number"},
        {goodPlaces, "Street\tWeight\nHigh Street\t2.9\nMain Street\t38\n",
         "streets.tsv:3: 38 is more than the 2.9 of the row before"},
        {goodPlaces, "Main Street\nHigh Street\n", "streets.tsv: the first row must be"},
        {placesHeader + "Big\t\t1000\t01\t\t47000\nBig\t\t1000\t01\t\t3100\n", goodStreets,
         "places.tsv:3: \"1000 Big\" is listed twice"},
        {"City\tState\tZipCode\tAreaCode\tPhoneFormat\tPopulation\tCode\nBig\t\t1000\t01\t\t47000\t"
         "X\n",
         goodStreets, "places.tsv: the first row must be"},
        {placesHeader.trimmed() + "\tIdCode\nBig\t\t1000\t01\t\t47000\n", goodStreets,
         "places.tsv:2: expected 7 fields, found 6"},
    };
    for (const auto& c : cases) {
        WriteFile(country + "/places.tsv", c.places);
        WriteFile(country + "/streets.tsv", c.streets);
        ExpectRejected([&] { LoadCountry(country); }, c.message, c.message);
    }

    WriteFile(country + "/places.tsv", goodPlaces);
    WriteFile(country + "/streets.tsv", goodStreets);
    const CountrySource loaded = LoadCountry(country);
    ASSERT_EQ(loaded.places.size(), 2u);
    EXPECT_EQ(loaded.places[1].population, 3100u);
    ASSERT_EQ(loaded.streets.size(), 2u);
    EXPECT_EQ(loaded.streets[1].text, "High Street");
    EXPECT_TRUE(loaded.places[0].idCode.isEmpty());

    // A place code may be left out where the country's numbers need none.
    WriteFile(country + "/places.tsv", placesHeader.trimmed() +
                                           "\tIdCode\nBig\t\t1000\t01\t\t47000\tB12\n"
                                           "Small\t\t2000\t02\t\t3100\t\n");
    const CountrySource coded = LoadCountry(country);
    ASSERT_EQ(coded.places.size(), 2u);
    EXPECT_EQ(coded.places[0].idCode, "B12");
    EXPECT_TRUE(coded.places[1].idCode.isEmpty());
}

// Every outcome a format allows turns up, and nothing else.
TEST(PhoneFormatTest, ExpandsDigitClassesAndAlternatives) {
    const struct {
        const char* format;
        const char* area;
        QSet<QString> outcomes;
    } cases[] = {
        {"[2-46-9]", "", {"2", "3", "4", "6", "7", "8", "9"}},
        {"N", "", {"2", "3", "4", "5", "6", "7", "8", "9"}},
        {"#", "", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {"({area}) [13]", "02", {"(02) 1", "(02) 3"}},
        {"7|8[05]|{area}", "44", {"7", "80", "85", "44"}},
        {"0[0-0]-x", "", {"00-x"}},
    };
    for (const auto& c : cases) {
        Random random(11);
        QSet<QString> seen;
        for (int i = 0; i < 400; ++i)
            seen.insert(ExpandPhoneFormat(c.format, c.area, random));
        EXPECT_EQ(seen, c.outcomes) << c.format;
    }

    const struct {
        const char* format;
        const char* message;
    } bad[] = {
        {"0[2-", "telephone format \"0[2-\": [ without ]"},
        {"0]", "telephone format \"0]\": ] without ["},
        {"[]", "[] must hold digits and ranges such as 2-5"},
        {"[5-2]", "[5-2] must hold digits"},
        {"[2-]", "[2-] must hold digits"},
        {"[a]", "[a] must hold digits"},
        {"1||2", "telephone format \"1||2\": an empty alternative"},
        {"1|", "an empty alternative"},
        {"{area} 1", "telephone format \"{area} 1\": {area} for a place without one"},
    };
    for (const auto& b : bad) {
        Random random(1);
        ExpectRejected([&] { ExpandPhoneFormat(b.format, "", random); }, b.message, b.format);
    }
}

} // namespace
