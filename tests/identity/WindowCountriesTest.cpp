// The window's countries and the identity numbers agree: each country it
// offers has a national identity number, and no number is kept for a country
// it does not offer.

#include "databuild/AddressSources.h"
#include "generation/Choices.h"
#include "identity/national_id/NationalIds.h"

#include <QDir>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>

using namespace tavrinel;

namespace {

// The ISO code of each offered country, from the sources the names database
// builds its RCountry table from.
std::set<std::string> OfferedCountryCodes() {
    std::map<QString, std::string> codeOfName;
    for (const databuild::CountrySource& country :
         databuild::LoadCountries(QDir(QStringLiteral(TAVRINEL_DATA_DIR)).filePath("addresses")))
        codeOfName[country.name] = country.isoCode.toStdString();
    std::set<std::string> codes;
    for (const QString& name : CountryNames()) {
        const auto code = codeOfName.find(name);
        if (code == codeOfName.end()) {
            ADD_FAILURE() << name.toStdString() << " has no country.tsv under data/addresses";
            continue;
        }
        codes.insert(code->second);
    }
    return codes;
}

TEST(WindowCountriesTest, EveryOfferedCountryAndNoOtherHasANationalIdRule) {
    const std::set<std::string> offered = OfferedCountryCodes();
    ASSERT_EQ(offered.size(), static_cast<std::size_t>(CountryNames().size()));
    for (const std::string& code : offered)
        EXPECT_TRUE(NationalIdSerials(code, false).has_value())
            << code << " is offered but has no national identity number";
    for (char first = 'A'; first <= 'Z'; ++first)
        for (char second = 'A'; second <= 'Z'; ++second) {
            const std::string code = {first, second};
            if (NationalIdSerials(code, false)) {
                EXPECT_TRUE(offered.contains(code))
                    << code << " has a national identity number but is not offered";
            }
        }
}

} // namespace
