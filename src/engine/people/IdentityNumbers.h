#pragma once

// National identity numbers and bank accounts as records carry them: the
// place and bank codes read from the database, each number from its own key.

#include <QDate>
#include <QHash>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrinel::engine {

struct TSharedDatabase;

// National identity numbers and bank accounts of the address's country,
// agreeing with the person. Reads the place codes and bank codes they need
// once, from tables the window never reads.
class TIdentityNumbers {
public:
    struct TPersonFacts {
        std::string_view countryIso;
        QDate birthDate;
        bool female = false;
        std::string_view givenAscii;
        std::string_view surnameAscii;
        std::string_view placeCode;
    };
    struct TNumbers {
        std::string nationalId;
        std::string nationalIdKind;
        std::string bankAccount;
        std::string bankAccountKind;
    };

    TIdentityNumbers(TSharedDatabase& database, bool synthetic);

    // The code the identity number of someone living at the place carries:
    // INSEE commune code, cadastral code, fiscal region, province digit.
    std::string PlaceCode(const QString& country, const QString& city,
                          const QString& postcode) const;

    // Under --unique-fields, the serials that pick each number instead of a draw.
    struct TSerials {
        std::optional<std::uint64_t> nationalId;
        std::optional<std::pair<std::size_t, std::uint64_t>> bankAccount; // bank, serial
    };

    // Each number from a key of its own, so asking for one leaves the other.
    TNumbers Draw(const TPersonFacts& person, std::uint64_t seed, std::uint64_t index,
                  bool nationalId, bool bankAccount, const TSerials& serials = {}) const;

    std::size_t BankCount(std::string_view countryIso) const {
        return BankCodes(countryIso).size();
    }

private:
    // The country's bank codes; empty for a country without banks.
    const std::vector<std::string>& BankCodes(std::string_view countryIso) const;

    bool synthetic_;
    QHash<QString, std::string> placeCodes_;
    std::map<std::string, std::vector<std::string>, std::less<>> bankCodes_;
    // The codes of bankCodes_ by CountryCodeIndex, found without comparing strings.
    std::vector<const std::vector<std::string>*> bankCodesByIndex_;
};

} // namespace tavrinel::engine
