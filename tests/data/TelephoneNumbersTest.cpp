#include "DatabaseRows.h"
#include "databuild/AddressSources.h"
#include "generation/Random.h"
#include "identity/PhoneNumbers.h"

#include <QMap>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>
#include <phonenumbers/phonenumberutil.h>
#include <string>
#include <vector>

using namespace tavrinel::databuild;
using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;
using tavrinel::IsNumberOfCountry;
using tavrinel::testing::BundledDatabase;
using tavrinel::testing::Data;
using tavrinel::testing::ForEachRow;

namespace {

// The area code as it begins the national significant number: without the
// trunk prefix a country dials before it at home ("020" is "20" in the UK,
// Italy's "06" keeps its 0).
std::string AreaInNationalNumber(const QString& areaCode, const std::string& region) {
    std::string area = areaCode.toStdString();
    std::string trunkPrefix;
    PhoneNumberUtil::GetInstance()->GetNddPrefixForRegion(region, true, &trunkPrefix);
    if (!trunkPrefix.empty() && area.starts_with(trunkPrefix))
        area.erase(0, trunkPrefix.size());
    return area;
}

// Every number in the database is one the country's numbering plan has given
// out, and it belongs to its own place's area.
TEST(TelephoneNumbersTest, EveryNumberIsValidForItsCountryAndItsPlacesArea) {
    const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
    QMap<QString, CountrySource> countries;
    QMap<QString, const Place*> places; // by country, city and postcode
    const std::vector<CountrySource> sources = LoadCountries(Data.filePath("addresses"));
    for (const CountrySource& country : sources) {
        countries.insert(country.name, country);
        for (const Place& place : country.places)
            places.insert(country.name + '/' + place.city + '/' + place.zipCode, &place);
    }

    int numbers = 0;
    int invalid = 0;
    ForEachRow(BundledDatabase, "SELECT Country, City, ZipCode, Telephone FROM RAddress",
               [&](const QStringList& row) {
                   ++numbers;
                   const std::string region = countries.value(row[0]).isoCode.toStdString();
                   const std::string label = (row[0] + " " + row[1] + " " + row[3]).toStdString();
                   const bool valid = IsNumberOfCountry(row[3].toStdString(), region);
                   invalid += !valid;
                   EXPECT_TRUE(valid) << label;

                   const Place* place = places.value(row[0] + '/' + row[1] + '/' + row[2]);
                   ASSERT_NE(place, nullptr) << label;
                   if (!valid || place->areaCode.isEmpty())
                       return;
                   PhoneNumber number;
                   util.Parse(row[3].toStdString(), region, &number);
                   std::string national;
                   util.GetNationalSignificantNumber(number, &national);
                   EXPECT_TRUE(national.starts_with(AreaInNationalNumber(place->areaCode, region)))
                       << label << ": area code " << place->areaCode.toStdString();
               });
    EXPECT_GT(numbers, 0);
    EXPECT_EQ(invalid, 0) << "of " << numbers << " numbers";
}

// The database holds a few numbers per place; the formats must give valid
// numbers whatever the seed, so each place's is tried many times over.
TEST(TelephoneNumbersTest, EveryPlacesFormatGivesOnlyValidNumbers) {
    tavrinel::Random random(2026);
    for (const CountrySource& country : LoadCountries(Data.filePath("addresses"))) {
        const std::string region = country.isoCode.toStdString();
        for (const Place& place : country.places) {
            const QString format = PhoneFormatOf(country, place);
            for (int i = 0; i < 40; ++i) {
                const QString text = ExpandPhoneFormat(format, place.areaCode, random);
                if (!IsNumberOfCountry(text.toStdString(), region)) {
                    ADD_FAILURE() << country.name.toStdString() << " " << place.city.toStdString()
                                  << " [" << format.toStdString() << "]: " << text.toStdString();
                    break;
                }
            }
        }
    }
}

// The blocks the Danish numbering plan gives out to subscribers, by the first
// two digits of the eight and the third digits that may follow them: no
// block begins with a third digit of 0 but under 26-28, 67, 68 and 96; 37,
// 83-85 and 95 are not given out, 80 and 90 are freephone and premium rate.
struct DanishBlocks {
    const char* firstTwo;
    const char* third;
};
constexpr DanishBlocks DanishAllocation[] = {
    {"2[0-59]", "[1-9]"},    {"2[6-8]", "[0-9]"},    {"3[0-689]", "[1-9]"},
    {"[457][0-9]", "[1-9]"}, {"6[0-69]", "[1-9]"},   {"6[78]", "[0-9]"},
    {"8[126-9]", "[1-9]"},   {"9[1-47-9]", "[1-9]"}, {"96", "[0-9]"},
};

bool IsAllocatedInDenmark(QString number) {
    static const QRegularExpression allocated = [] {
        QStringList blocks;
        for (const DanishBlocks& block : DanishAllocation)
            blocks << QStringLiteral("%1%2").arg(block.firstTwo, block.third);
        return QRegularExpression("^(" + blocks.join('|') + ")[0-9]{5}$");
    }();
    return allocated.match(number.remove(' ')).hasMatch();
}

// Both the numbers the database holds and any a Danish format can draw.
TEST(TelephoneNumbersTest, DanishNumbersComeOnlyFromAllocatedBlocks) {
    int numbers = 0;
    ForEachRow(BundledDatabase, "SELECT City, Telephone FROM RAddress WHERE Country = 'Denmark'",
               [&](const QStringList& row) {
                   ++numbers;
                   EXPECT_TRUE(IsAllocatedInDenmark(row[1]))
                       << row[0].toStdString() << " " << row[1].toStdString();
               });
    EXPECT_GT(numbers, 0);

    const CountrySource denmark = LoadCountry(Data.filePath("addresses/denmark"));
    tavrinel::Random random(2026);
    std::vector<Place> places = denmark.places;
    places.push_back({}); // the country's own format, for a place without one
    for (const Place& place : places) {
        const QString format = PhoneFormatOf(denmark, place);
        for (int i = 0; i < 300; ++i) {
            const QString number = ExpandPhoneFormat(format, place.areaCode, random);
            if (!IsAllocatedInDenmark(number)) {
                ADD_FAILURE() << place.city.toStdString() << " [" << format.toStdString()
                              << "]: " << number.toStdString();
                break;
            }
        }
    }
}

} // namespace
