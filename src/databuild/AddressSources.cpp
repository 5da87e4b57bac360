#include "AddressSources.h"

#include "SourceError.h"
#include "TsvReader.h"
#include "generation/Random.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <set>
#include <stdexcept>

namespace tavrinel::databuild {

namespace {

const QStringList CountryKeys = {"name",          "iso_code",      "calling_code",
                                 "street_format", "number_max",    "phone_format",
                                 "zip_pattern",   "phone_pattern", "uses_state"};

QMap<QString, QString> ReadSettings(const QString& path) {
    QMap<QString, QString> settings;
    for (const TsvRow& row : ReadTsv(path)) {
        if (row.fields.size() != 2 || !CountryKeys.contains(row.fields[0]))
            throw SourceError(QStringLiteral("%1:%2: expected one of %3 and a value")
                                  .arg(path)
                                  .arg(row.line)
                                  .arg(CountryKeys.join(QStringLiteral(", "))));
        settings.insert(row.fields[0], row.fields[1]);
    }
    for (const QString& key : CountryKeys) {
        if (settings.value(key).isEmpty())
            throw SourceError(QStringLiteral("%1: %2 is missing").arg(path, key));
    }
    return settings;
}

// How often a place keeps its draw while its street line is already taken,
// and the draws allowed per row before the sources count as too small.
constexpr int TriesPerPlace = 20;
constexpr long long DrawsPerRow = 2000;

// A telephone format alternative as the characters each position may take:
// one for fixed text, several for a digit drawn at random.
using PhonePositions = std::vector<QString>;

const QString AnyDigit = QStringLiteral("0123456789");
const QString DigitTwoToNine = QStringLiteral("23456789");
const QString AreaPlaceholder = QStringLiteral("{area}");

SourceError BadPhoneFormat(const QString& format, const QString& why) {
    return SourceError(QStringLiteral("telephone format \"%1\": %2").arg(format, why));
}

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// "2-46-9" gives "2346789": single digits and ascending ranges.
QString DigitClass(const QString& format, QStringView members) {
    const QString wrong =
        QStringLiteral("[%1] must hold digits and ranges such as 2-5").arg(members.toString());
    if (members.isEmpty())
        throw BadPhoneFormat(format, wrong);
    QString digits;
    for (qsizetype i = 0; i < members.size(); ++i) {
        const QChar first = members[i];
        if (!IsDigit(first))
            throw BadPhoneFormat(format, wrong);
        QChar last = first;
        if (i + 1 < members.size() && members[i + 1] == u'-') {
            if (i + 2 >= members.size() || !IsDigit(members[i + 2]) || members[i + 2] < first)
                throw BadPhoneFormat(format, wrong);
            last = members[i + 2];
            i += 2;
        }
        for (char16_t c = first.unicode(); c <= last.unicode(); ++c)
            digits += QChar(c);
    }
    return digits;
}

PhonePositions ParseAlternative(const QString& format, QStringView alternative,
                                const QString& areaCode) {
    if (alternative.isEmpty())
        throw BadPhoneFormat(format, QStringLiteral("an empty alternative"));
    PhonePositions positions;
    for (qsizetype i = 0; i < alternative.size(); ++i) {
        const QChar c = alternative[i];
        if (alternative.sliced(i).startsWith(AreaPlaceholder)) {
            if (areaCode.isEmpty())
                throw BadPhoneFormat(format, QStringLiteral("{area} for a place without one"));
            for (const QChar digit : areaCode)
                positions.push_back(digit);
            i += AreaPlaceholder.size() - 1;
        } else if (c == u'#') {
            positions.push_back(AnyDigit);
        } else if (c == u'N') {
            positions.push_back(DigitTwoToNine);
        } else if (c == u'[') {
            const qsizetype close = alternative.indexOf(u']', i);
            if (close < 0)
                throw BadPhoneFormat(format, QStringLiteral("[ without ]"));
            positions.push_back(DigitClass(format, alternative.sliced(i + 1, close - i - 1)));
            i = close;
        } else if (c == u']') {
            throw BadPhoneFormat(format, QStringLiteral("] without ["));
        } else {
            positions.push_back(c);
        }
    }
    return positions;
}

std::vector<PhonePositions> ParsePhoneFormat(const QString& format, const QString& areaCode) {
    std::vector<PhonePositions> alternatives;
    for (const QStringView alternative : QStringView(format).split(u'|'))
        alternatives.push_back(ParseAlternative(format, alternative, areaCode));
    return alternatives;
}

QString Expand(const PhonePositions& positions, Random& random) {
    QString number;
    for (const QString& choices : positions)
        number += choices.size() == 1 ? choices[0]
                                      : choices[static_cast<qsizetype>(random.Below(
                                            static_cast<std::uint64_t>(choices.size())))];
    return number;
}

const QStringList PlacesHeader = {"City",     "State",       "ZipCode",
                                  "AreaCode", "PhoneFormat", "Population"};
const QString IdCodeColumn = QStringLiteral("IdCode");

// Only the countries whose identity numbers encode the place need IdCode.
QStringList PlacesHeaderIn(const QString& path) {
    const std::vector<TsvRow> rows = ReadTsv(path);
    if (!rows.empty() && rows.front().fields == PlacesHeader + QStringList{IdCodeColumn})
        return PlacesHeader + QStringList{IdCodeColumn};
    return PlacesHeader;
}

std::vector<Place> ReadPlaces(const QString& path, const CountrySource& country) {
    std::vector<Place> places;
    std::set<QString> cityAndZipCodes;
    CommonestFirst order(path);
    for (const TsvRow& row : ReadTsvWithHeader(path, PlacesHeaderIn(path))) {
        const QStringList& f = row.fields;
        const Weight population = ReadWholeWeight(f[5], path, row.line);
        order.Check(population, f[5], row.line);
        // The database finds a place's IdCode by its city and postcode.
        if (!cityAndZipCodes.insert(f[0] + QLatin1Char('\t') + f[2]).second)
            throw SourceError(QStringLiteral("%1:%2: \"%3 %4\" is listed twice")
                                  .arg(path)
                                  .arg(row.line)
                                  .arg(f[2], f[0]));
        places.push_back({f[0], f[1], f[2], f[3], f[4], population, f.value(6)});
        try {
            ParsePhoneFormat(PhoneFormatOf(country, places.back()), places.back().areaCode);
        } catch (const SourceError& error) {
            throw SourceError(
                QStringLiteral("%1:%2: %3").arg(path).arg(row.line).arg(error.what()));
        }
    }
    return places;
}

std::vector<WeightedText> ReadStreets(const QString& path) {
    std::vector<WeightedText> streets;
    CommonestFirst order(path);
    for (const TsvRow& row : ReadTsvWithHeader(path, {"Street", "Weight"})) {
        const Weight weight = ReadWeight(row.fields[1], path, row.line);
        order.Check(weight, row.fields[1], row.line);
        streets.push_back({row.fields[0], weight});
    }
    return streets;
}

// Draws distinct addresses by weight: the places apportioned by population,
// then for each a street by weight and a house number. A street line already
// taken in the place is drawn again in the same place, so that every place
// keeps its share.
class AddressRowDrawer {
public:
    AddressRowDrawer(const CountrySource& country, int count)
        : country_(country), count_(count), pickPlace_(PopulationsOf(country.places)),
          pickStreet_(WeightsOf(country.streets)), random_(Random::ForStream(country.name)) {}

    std::vector<AddressRow> Draw() {
        rows_.reserve(static_cast<std::size_t>(count_));
        for (const std::size_t place : Apportion(PopulationsOf(country_.places), count_, random_))
            AddRowIn(country_.places[place]);
        // Stand-ins for the places whose street lines ran out.
        while (static_cast<int>(rows_.size()) < count_)
            AddRowIn(country_.places[pickPlace_.Pick(random_)]);
        return std::move(rows_);
    }

private:
    static std::vector<Weight> PopulationsOf(const std::vector<Place>& places) {
        std::vector<Weight> populations;
        for (const Place& place : places)
            populations.push_back(place.population);
        return populations;
    }

    void AddRowIn(const Place& place) {
        for (int i = 0; i < TriesPerPlace; ++i) {
            if (++draws_ > count_ * DrawsPerRow)
                throw SourceError(
                    QStringLiteral("%1: too few places and streets for %2 distinct addresses")
                        .arg(country_.slug)
                        .arg(count_));
            const QString number =
                QString::number(1 + random_.Below(static_cast<std::uint64_t>(country_.numberMax)));
            QString street = country_.streetFormat;
            street.replace(QStringLiteral("{street}"),
                           country_.streets[pickStreet_.Pick(random_)].text);
            street.replace(QStringLiteral("{number}"), number);
            if (taken_.insert(street + QLatin1Char('\t') + place.zipCode + place.city).second) {
                const QString telephone =
                    ExpandPhoneFormat(PhoneFormatOf(country_, place), place.areaCode, random_);
                rows_.push_back(
                    {country_.name, street, place.city, place.state, place.zipCode, telephone});
                return;
            }
        }
    }

    const CountrySource& country_;
    int count_;
    WeightedPicker pickPlace_;
    WeightedPicker pickStreet_;
    Random random_;
    std::set<QString> taken_; // street line and place
    std::vector<AddressRow> rows_;
    long long draws_ = 0;
};

} // namespace

QString PhoneFormatOf(const CountrySource& country, const Place& place) {
    return place.phoneFormat.isEmpty() ? country.phoneFormat : place.phoneFormat;
}

CountrySource LoadCountry(const QString& directory) {
    const QDir dir(directory);
    const QMap<QString, QString> settings = ReadSettings(dir.filePath("country.tsv"));

    CountrySource country;
    country.slug = QFileInfo(directory).fileName();
    country.name = settings["name"];
    country.isoCode = settings["iso_code"];
    country.callingCode = settings["calling_code"];
    country.streetFormat = settings["street_format"];
    country.numberMax = settings["number_max"].toInt();
    country.phoneFormat = settings["phone_format"];
    country.zipPattern = settings["zip_pattern"];
    country.phonePattern = settings["phone_pattern"];
    country.usesState = settings["uses_state"] == QLatin1String("yes");
    if (country.numberMax < 1)
        throw SourceError(
            QStringLiteral("%1: number_max must be a positive number").arg(directory));

    country.places = ReadPlaces(dir.filePath("places.tsv"), country);
    country.streets = ReadStreets(dir.filePath("streets.tsv"));
    if (country.places.empty() || country.streets.empty())
        throw SourceError(QStringLiteral("%1: no places or no streets").arg(directory));
    return country;
}

std::vector<CountrySource> LoadCountries(const QString& directory) {
    std::vector<CountrySource> countries;
    const QDir dir(directory);
    for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        countries.push_back(LoadCountry(dir.filePath(sub)));
    if (countries.empty())
        throw SourceError(QStringLiteral("%1: no countries").arg(directory));
    return countries;
}

QString ExpandPhoneFormat(const QString& format, const QString& areaCode, Random& random) {
    const std::vector<PhonePositions> alternatives = ParsePhoneFormat(format, areaCode);
    const std::size_t chosen = alternatives.size() == 1 ? 0 : random.Below(alternatives.size());
    return Expand(alternatives[chosen], random);
}

std::vector<AddressRow> GenerateAddressRows(const CountrySource& country, int count) {
    try {
        return AddressRowDrawer(country, count).Draw();
    } catch (const std::invalid_argument& weights) {
        throw SourceError(QStringLiteral("%1: %2").arg(country.slug, weights.what()));
    }
}

} // namespace tavrinel::databuild
