#include "AddressSources.h"

#include "generation/Random.h"
#include "SourceError.h"
#include "TsvReader.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <set>

namespace tavrinel::databuild {

namespace {

const QStringList CountryKeys = {"name",         "iso_code",    "calling_code",
                                 "street_format", "number_max",  "phone_format",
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

template <typename T> const T& Pick(const std::vector<T>& values, Random& random) {
    return values[random.Below(values.size())];
}

const QString& Pick(const QStringList& values, Random& random) {
    return values[static_cast<qsizetype>(random.Below(static_cast<std::uint64_t>(values.size())))];
}

} // namespace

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

    const QString placesPath = dir.filePath("places.tsv");
    const QStringList header = {"City", "State", "ZipCode", "AreaCode", "PhoneFormat"};
    for (const TsvRow& row : ReadTsvWithHeader(placesPath, header))
        country.places.push_back(
            {row.fields[0], row.fields[1], row.fields[2], row.fields[3], row.fields[4]});
    country.streets = ReadLines(dir.filePath("streets.txt"));
    if (country.places.empty() || country.streets.isEmpty())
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
    QString expanded = format;
    expanded.replace(QStringLiteral("{area}"), areaCode);
    for (QChar& c : expanded) {
        if (c == QLatin1Char('#'))
            c = QChar(u'0' + static_cast<char16_t>(random.Below(10)));
        else if (c == QLatin1Char('N'))
            c = QChar(u'2' + static_cast<char16_t>(random.Below(8)));
    }
    return expanded;
}

std::vector<AddressRow> GenerateAddressRows(const CountrySource& country, int count) {
    Random random = Random::ForStream(country.name);
    std::set<QString> seenStreetLines;
    std::vector<AddressRow> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int attempts = 0; static_cast<int>(rows.size()) < count; ++attempts) {
        if (attempts > count * 100)
            throw SourceError(
                QStringLiteral("%1: too few places and streets for %2 distinct addresses")
                    .arg(country.slug)
                    .arg(count));
        const Place& place = Pick(country.places, random);
        const QString number =
            QString::number(1 + random.Below(static_cast<std::uint64_t>(country.numberMax)));
        QString street = country.streetFormat;
        street.replace(QStringLiteral("{street}"), Pick(country.streets, random));
        street.replace(QStringLiteral("{number}"), number);
        const QString& phoneFormat =
            place.phoneFormat.isEmpty() ? country.phoneFormat : place.phoneFormat;
        const QString telephone = ExpandPhoneFormat(phoneFormat, place.areaCode, random);
        // One address per street line and place keeps every row distinct.
        if (!seenStreetLines.insert(street + QLatin1Char('\t') + place.zipCode + place.city).second)
            continue;
        rows.push_back({country.name, street, place.city, place.state, place.zipCode, telephone});
    }
    return rows;
}

} // namespace tavrinel::databuild
