#pragma once

#include "Weights.h"

#include <QString>
#include <vector>

namespace tavrinel {
class Random;
}

namespace tavrinel::databuild {

// A real place: city, region (where addresses write one), postal code,
// telephone area code, where its numbers differ from the country's their
// pattern, the number of people it stands for and, where the country's
// identity numbers encode the place, the code they carry for it.
struct Place {
    QString city;
    QString state;
    QString zipCode;
    QString areaCode;
    QString phoneFormat;
    Weight population = 0;
    QString idCode;
};

// One country's sources: data/addresses/<slug>/ with country.tsv (key, value),
// places.tsv (largest first, each city and postcode once, IdCode an optional
// last column) and streets.tsv (commonest first).
struct CountrySource {
    QString slug;
    QString name;
    QString isoCode;      // ISO 3166-1 alpha-2
    QString callingCode;  // international calling code, without "+"
    QString streetFormat; // with {number} and {street}
    int numberMax = 0;
    QString phoneFormat;  // see ExpandPhoneFormat
    QString zipPattern;   // what every postal code of the country matches
    QString phonePattern; // what every telephone number of the country matches
    bool usesState = false;
    std::vector<Place> places;
    std::vector<WeightedText> streets;
};

CountrySource LoadCountry(const QString& directory);
// Every country folder below `directory`, ordered by folder name.
std::vector<CountrySource> LoadCountries(const QString& directory);

// The place's own telephone format, or else its country's.
QString PhoneFormatOf(const CountrySource& country, const Place& place);

// Fills a telephone format: one of its '|'-separated alternatives, drawn at
// random, where {area} becomes `areaCode`, '#' any digit, 'N' a digit from 2
// to 9 and a class such as [2-5] or [2-46-9] one of its digits; every other
// character stays. A malformed format is a SourceError that quotes it.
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

// `count` distinct addresses of the country, drawn with a seed fixed per
// country: the place by population, the street by weight, the house number
// uniformly.
std::vector<AddressRow> GenerateAddressRows(const CountrySource& country, int count);

} // namespace tavrinel::databuild
