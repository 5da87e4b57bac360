#pragma once

#include <QStringList>

namespace tavrinel {

// The name categories the window offers, in the order its grid visits them.
// "English" has no rows of its own: the "Welsh" rows serve it.
inline const QStringList& CategoryCaptions() {
    static const QStringList captions = {
        "American", "Danish",  "Hispanic",     "Russian",   "Dutch",      "Hungarian",
        "Scottish", "English", "Icelandic",    "Slovenian", "Brazilian",  "Eritrean",
        "Italian",  "Swedish", "Chechen",      "Finnish",   "Japanese",   "Vietnamese",
        "Chinese",  "French",  "Norwegian",    "Welsh",     "Croatian",   "German",
        "Persian",  "Czech",   "Greenlandish", "Polish",    "Australian", "Arabic"};
    return captions;
}

// The countries the window offers after "Random country".
inline const QStringList& CountryNames() {
    static const QStringList countries = {
        "Australia",   "Austria",        "Belgium",        "Brazil",        "Canada",
        "Cyprus",      "Czech Republic", "Denmark",        "Estonia",       "Finland",
        "France",      "Germany",        "Greenland",      "Hungary",       "Iceland",
        "Italy",       "Netherlands",    "New Zealand",    "Norway",        "Poland",
        "Portugal",    "Slovenia",       "South Africa",   "Spain",         "Sweden",
        "Switzerland", "Tunisia",        "United Kingdom", "United States", "Uruguay"};
    return countries;
}

// The ISO 3166-1 alpha-2 code of each country of CountryNames(), in its order;
// the window shows none, the command line takes them (--country DE).
inline const QStringList& CountryCodes() {
    static const QStringList codes = {"AU", "AT", "BE", "BR", "CA", "CY", "CZ", "DK", "EE", "FI",
                                      "FR", "DE", "GL", "HU", "IS", "IT", "NL", "NZ", "NO", "PL",
                                      "PT", "SI", "ZA", "ES", "SE", "CH", "TN", "GB", "US", "UY"};
    return codes;
}

} // namespace tavrinel
