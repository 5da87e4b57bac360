#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace tavrinel {
class Random;
}

namespace tavrinel::databuild {

// A real place: city, region (where addresses write one), postal code,
// telephone area code and, where its numbers differ from the country's, their
// pattern.
struct Place {
    QString city;
    QString state;
    QString zipCode;
    QString areaCode;
    QString phoneFormat;
};

// One country's sources: data/addresses/<slug>/ with country.tsv (key, value),
// places.tsv and streets.txt.
struct CountrySource {
    QString slug;
    QString name;
    QString isoCode;     // ISO 3166-1 alpha-2
    QString callingCode; // international calling code, without "+"
    QString streetFormat; // with {number} and {street}
    int numberMax = 0;
    QString phoneFormat;  // {area}; # any digit; N a digit 2-9
    QString zipPattern;   // what every postal code of the country matches
    QString phonePattern; // what every telephone number of the country matches
    bool usesState = false;
    std::vector<Place> places;
    QStringList streets;
};

CountrySource LoadCountry(const QString& directory);
// Every country folder below `directory`, ordered by folder name.
std::vector<CountrySource> LoadCountries(const QString& directory);

// Fills a telephone pattern: {area} becomes `areaCode`, '#' any digit, 'N' a
// digit from 2 to 9; every other character stays.
QString ExpandPhoneFormat(const QString& format, const QString& areaCode, Random& random);

struct AddressRow {
    QString country;
    QString street;
    QString city;
    QString state;
    QString zipCode;
    QString telephone;

    bool operator==(const AddressRow&) const = default;
};

// `count` distinct addresses of the country, drawn with a seed fixed per country.
std::vector<AddressRow> GenerateAddressRows(const CountrySource& country, int count);

} // namespace tavrinel::databuild
