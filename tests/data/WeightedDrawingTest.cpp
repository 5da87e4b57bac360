#include "FairShare.h"
#include "databuild/AddressSources.h"
#include "databuild/NameSources.h"
#include "databuild/SourceError.h"
#include "databuild/Weights.h"
#include "generation/Random.h"

#include <QMap>
#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <stdexcept>
#include <tuple>

using namespace tavrinel::databuild;
using tavrinel::Random;
using tavrinel::testing::FairShareTolerance;

namespace {

Weight Percent(double value) {
    return static_cast<Weight>(value * 1'000'000);
}

TEST(WeightTest, ReadsDecimalsExactlyAndRejectsTheRest) {
    const struct {
        const char* text;
        std::optional<Weight> weight;
    } cases[] = {
        {"38", 38'000'000},
        {"2.9", 2'900'000},
        {"0.15", 150'000},
        {"0.012", 12'000},
        {"0.000001", 1},
        {"007", 7'000'000},
        {"0", std::nullopt},
        {"0.0", std::nullopt},
        {"-1", std::nullopt},
        {"1e3", std::nullopt},
        {"1,5", std::nullopt},
        {" 2", std::nullopt},
        {"", std::nullopt},
        {"1.", std::nullopt},
        {".5", std::nullopt},
        {"0.0000001", std::nullopt},
        {"1234567890", std::nullopt},
        {"x", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseWeight(QString::fromLatin1(c.text)), c.weight) << c.text;

    EXPECT_EQ(ParseWholeWeight(u"1800000"), 1'800'000u);
    for (const char16_t* text : {u"0", u"1.5", u"47k", u""})
        EXPECT_EQ(ParseWholeWeight(text), std::nullopt);
}

TEST(WeightTest, PickerDrawsInProportionToTheWeights) {
    const std::vector<std::vector<Weight>> tables = {
        {1}, {1, 1}, {70, 20, 10}, {1, 0, 3}, {5, 1'000'000'000'000, 5}};
    constexpr int Draws = 40'000;
    for (const std::vector<Weight>& weights : tables) {
        const WeightedPicker picker(weights);
        Random random(7);
        std::vector<int> counts(weights.size());
        for (int i = 0; i < Draws; ++i)
            ++counts.at(picker.Pick(random));
        Weight total = 0;
        for (const Weight w : weights)
            total += w;
        for (std::size_t i = 0; i < weights.size(); ++i) {
            const double expected = static_cast<double>(weights[i]) / static_cast<double>(total);
            EXPECT_NEAR(counts[i] / double(Draws), expected, FairShareTolerance(expected, Draws))
                << "entry " << i << " of " << weights.size();
        }
    }
    EXPECT_THROW(WeightedPicker({}), std::invalid_argument);
    EXPECT_THROW(WeightedPicker({0, 0}), std::invalid_argument);
    EXPECT_THROW(WeightedPicker({UINT64_MAX, 1}), std::invalid_argument);
}

// Whole shares are given exactly; only the fractions left over are drawn.
TEST(WeightTest, ApportionGivesEachEntryItsWholeShare) {
    const struct {
        std::vector<Weight> weights;
        int count;
        std::vector<int> least; // each index gets at least this many
        std::vector<int> most;  // and at most this many
    } cases[] = {
        {{70, 20, 10}, 1000, {700, 200, 100}, {700, 200, 100}},
        {{1, 1, 1}, 10, {3, 3, 3}, {4, 4, 4}},
        {{38'000'000, 12'000, 1}, 100, {99, 0, 0}, {100, 1, 1}},
        {{5}, 0, {0}, {0}},
    };
    for (const auto& c : cases) {
        Random random(3);
        const std::vector<std::size_t> indexes = Apportion(c.weights, c.count, random);
        ASSERT_EQ(indexes.size(), std::size_t(c.count));
        std::vector<int> counts(c.weights.size());
        for (const std::size_t index : indexes)
            ++counts.at(index);
        for (std::size_t i = 0; i < counts.size(); ++i) {
            EXPECT_GE(counts[i], c.least[i]) << c.count << " rows, entry " << i;
            EXPECT_LE(counts[i], c.most[i]) << c.count << " rows, entry " << i;
        }
    }
    // The order is drawn too, not the weights' order.
    Random random(3);
    const std::vector<std::size_t> mixed = Apportion({1, 1}, 40, random);
    EXPECT_FALSE(std::is_sorted(mixed.begin(), mixed.end()));

    EXPECT_THROW(Apportion({UINT64_MAX / 2, 1}, 3, random), std::invalid_argument);
    EXPECT_THROW(Apportion({0}, 3, random), std::invalid_argument);
}

// A category with a dominant surname and given name and a long flat tail,
// large enough that the dominant ones fill many rows with different partners.
NameCategory SkewedCategory() {
    NameCategory category;
    category.name = QStringLiteral("Fixture");
    auto& given = category.givenNames[static_cast<int>(Gender::Female)];
    given = {{"Anna", Percent(30)}, {"Berit", Percent(15)}};
    for (int i = 0; i < 28; ++i)
        given.push_back({QChar(u'C' + i % 24) + QStringLiteral("tail%1").arg(i), Percent(2)});
    auto& surnames = category.surnames[static_cast<int>(Gender::Female)];
    surnames = {{"Smith", Percent(20)}, {"Jones", Percent(10)}};
    for (int i = 0; i < 68; ++i)
        surnames.push_back({QStringLiteral("Tail%1").arg(i), Percent(1)});
    return category;
}

TEST(NameDrawingTest, RowsAreDistinctAndFollowTheWeights) {
    const NameCategory category = SkewedCategory();
    constexpr int Count = 1000;
    const std::vector<NameRow> rows = GenerateNameRows(category, Gender::Female, Count);
    ASSERT_EQ(rows.size(), std::size_t(Count));

    std::set<std::tuple<QString, QString, QString>> distinct;
    QMap<QString, int> surnames, givenNames, initials;
    QSet<QString> givenInitials;
    for (const WeightedText& given : category.GivenNames(Gender::Female))
        givenInitials.insert(given.text.left(1));
    for (const NameRow& row : rows) {
        EXPECT_EQ(row.nameSet, "Fixture");
        EXPECT_EQ(row.gender, "female");
        EXPECT_TRUE(givenInitials.contains(row.middleInitial)) << row.middleInitial.toStdString();
        distinct.emplace(row.givenName, row.middleInitial, row.surname);
        ++surnames[row.surname];
        ++givenNames[row.givenName];
        ++initials[row.middleInitial];
    }
    EXPECT_EQ(distinct.size(), rows.size());

    const struct {
        const QMap<QString, int>& counts;
        const char* name;
        double share;
    } expectations[] = {
        {surnames, "Smith", 20.0 / 98},    {surnames, "Jones", 10.0 / 98},
        {surnames, "Tail0", 1.0 / 98},     {givenNames, "Anna", 30.0 / 101},
        {givenNames, "Berit", 15.0 / 101},
    };
    for (const auto& e : expectations)
        EXPECT_NEAR(e.counts.value(e.name) / double(Count), e.share,
                    FairShareTolerance(e.share, Count))
            << e.name;
    // Initials follow the given names' weights; they give way first to keep
    // rows distinct, so only their order is held to.
    EXPECT_GT(initials.value("A"), initials.value("B"));
    EXPECT_GT(initials.value("B"), initials.value("C"));

    EXPECT_TRUE(GenerateNameRows(category, Gender::Female, Count) == rows);
}

TEST(NameDrawingTest, TooFewDistinctCombinationsIsAnErrorNotAnEndlessLoop) {
    NameCategory tiny;
    tiny.name = QStringLiteral("Tiny");
    tiny.givenNames[0] = {{"Al", Percent(50)}, {"Bo", Percent(50)}, {"Cy", Percent(0.000001)}};
    tiny.surnames[0] = {{"Smith", Percent(1)}};
    // Three given names and initials and one surname make nine rows, but the
    // ninth needs "Cy" twice, each a draw in a hundred million.
    for (const int count : {10, 9}) {
        try {
            GenerateNameRows(tiny, Gender::Male, count);
            ADD_FAILURE() << "drew " << count << " rows";
        } catch (const SourceError& error) {
            EXPECT_STREQ(error.what(),
                         QStringLiteral("Tiny: too few male names for %1 distinct rows")
                             .arg(count)
                             .toUtf8()
                             .constData());
        }
    }
    EXPECT_EQ(GenerateNameRows(tiny, Gender::Male, 4).size(), 4u);
}

CountrySource SkewedCountry() {
    CountrySource country;
    country.slug = QStringLiteral("fixture");
    country.name = QStringLiteral("Fixture");
    country.streetFormat = QStringLiteral("{number} {street}");
    country.numberMax = 300;
    country.phoneFormat = QStringLiteral("{area} N## ####");
    country.places = {
        {"Capital", "", "1000", "01", "{area} 9### ####|{area} 8### ####", 1'000'000, ""},
        {"Village", "", "9999", "099", "", 1'000, ""}};
    for (int i = 0; i < 8; ++i)
        country.places.push_back({QStringLiteral("Town%1").arg(i), "", QString::number(2000 + i),
                                  QStringLiteral("02%1").arg(i), "", 50'000, ""});
    country.streets = {{"Main Street", Percent(50)}};
    for (int i = 0; i < 44; ++i)
        country.streets.push_back({QStringLiteral("Lane %1").arg(i), Percent(1)});
    return country;
}

TEST(AddressDrawingTest, PlacesFollowPopulationAndStreetsTheirWeight) {
    const CountrySource country = SkewedCountry();
    constexpr int Count = 500;
    const std::vector<AddressRow> rows = GenerateAddressRows(country, Count);
    ASSERT_EQ(rows.size(), std::size_t(Count));

    QMap<QString, QString> areaOf;
    for (const Place& place : country.places)
        areaOf.insert(place.city, place.areaCode);
    QMap<QString, int> cities;
    QSet<QString> distinct;
    int mainStreet = 0;
    for (const AddressRow& row : rows) {
        ++cities[row.city];
        distinct.insert(row.street + '|' + row.city);
        mainStreet += row.street.endsWith(" Main Street");
        EXPECT_TRUE(row.telephone.startsWith(areaOf.value(row.city) + ' '))
            << row.city.toStdString() << " " << row.telephone.toStdString();
        if (row.city == "Capital") {
            EXPECT_TRUE(row.telephone.startsWith("01 9") || row.telephone.startsWith("01 8"))
                << row.telephone.toStdString();
        }
    }
    EXPECT_EQ(distinct.size(), rows.size());
    const double capitalShare = 1'000'000.0 / 1'401'000;
    EXPECT_NEAR(cities.value("Capital") / double(Count), capitalShare,
                FairShareTolerance(capitalShare, Count));
    EXPECT_LT(cities.value("Village"), cities.value("Town0"));
    const double mainShare = 50.0 / 94;
    EXPECT_NEAR(mainStreet / double(Count), mainShare, FairShareTolerance(mainShare, Count));
    EXPECT_TRUE(GenerateAddressRows(country, Count) == rows);

    CountrySource tiny = country;
    tiny.numberMax = 1;
    tiny.places.resize(1);
    tiny.streets.resize(1);
    EXPECT_THROW(GenerateAddressRows(tiny, 2), SourceError);
}

} // namespace
