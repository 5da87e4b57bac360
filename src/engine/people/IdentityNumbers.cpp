/*
 * Loads the database's place codes and bank codes into memory and uses them to draw a record's
 * national id and bank account. The constructor reads both tables under the shared database's
 * lock. After that, PlaceCode and BankCodes answer from memory, and Draw builds each requested
 * number from its own random stream, by serial when one is given.
 */
#include "IdentityNumbers.h"

#include "RowTable.h"
#include "engine/model/Errors.h"
#include "engine/model/RecordKey.h"
#include "identity/bank/BankAccounts.h"
#include "identity/national_id/NationalIds.h"
#include "store/Errors.h"
#include "store/SQLConnection.h"

#include <stdexcept>

namespace tavrinel::engine {

namespace {

QString PlaceKey(const QString& country, const QString& city, const QString& postcode) {
    // The 0x1F character between the parts keeps keys such as ("AB", "C") and ("A", "BC") apart,
    // as long as no part contains that character.
    return country + QChar(0x1F) + city + QChar(0x1F) + postcode;
}

} // namespace

TIdentityNumbers::TIdentityNumbers(TSharedDatabase& database, bool synthetic)
    : synthetic_(synthetic) {
    const std::lock_guard lock(database.lock);
    TDataSet places = database.connection.Execute(
        QStringLiteral("SELECT Country, City, ZipCode, IdCode FROM RPlace"));
    const TFieldReader place = FieldsOf(places);
    for (bool more = !places.IsEmpty(); more; more = places.Next())
        placeCodes_.insert(PlaceKey(place("Country"), place("City"), place("ZipCode")),
                           place("IdCode").toStdString());
    TDataSet banks = database.connection.Execute(
        QStringLiteral("SELECT IsoCode, Code FROM RBank ORDER BY rowid"));
    const TFieldReader bank = FieldsOf(banks);
    for (bool more = !banks.IsEmpty(); more; more = banks.Next())
        bankCodes_[bank("IsoCode").toStdString()].push_back(bank("Code").toStdString());
    // One slot per country-code index, each pointing into bankCodes_; a slot stays null for a
    // country without banks, and a country with no index is kept only in the map.
    bankCodesByIndex_.assign(CountryCodeCount, nullptr);
    for (const auto& [countryIso, codes] : bankCodes_)
        if (const int index = CountryCodeIndex(countryIso); index >= 0)
            bankCodesByIndex_[static_cast<std::size_t>(index)] = &codes;
}

std::string TIdentityNumbers::PlaceCode(const QString& country, const QString& city,
                                        const QString& postcode) const {
    return placeCodes_.value(PlaceKey(country, city, postcode));
}

const std::vector<std::string>& TIdentityNumbers::BankCodes(std::string_view countryIso) const {
    // A function-local static, so the reference returned for a country without banks stays valid
    // after the call.
    static const std::vector<std::string> NoBanks;
    const int index = CountryCodeIndex(countryIso);
    // The array answers a country that has an index without a map lookup; the map is the fallback
    // for codes outside the index.
    if (index >= 0) {
        const std::vector<std::string>* codes = bankCodesByIndex_[static_cast<std::size_t>(index)];
        return codes ? *codes : NoBanks;
    }
    const auto banks = bankCodes_.find(countryIso);
    return banks == bankCodes_.end() ? NoBanks : banks->second;
}

// A database of one's own may lack a place's code or a country's banks: the
// numbers then raise the TavrinelError that says so.
TIdentityNumbers::TNumbers TIdentityNumbers::Draw(const TPersonFacts& person, std::uint64_t seed,
                                                  std::uint64_t index, bool nationalId,
                                                  bool bankAccount, const TSerials& serials) const {
    TNumbers numbers;
    if (nationalId) {
        // Each number draws from a stream of its own, so asking for one number leaves the other
        // unchanged.
        Random random = RecordRandom(seed, TStream::NationalId, index);
        const TPerson facts{
            person.countryIso, person.birthDate,    person.female ? TGender::Female : TGender::Male,
            person.givenAscii, person.surnameAscii, person.placeCode};
        TNationalId id = serials.nationalId
                             ? NationalIdOfSerial(facts, *serials.nationalId, random, synthetic_)
                             : DrawNationalId(facts, random, synthetic_);
        numbers.nationalId = std::move(id.number);
        numbers.nationalIdKind = id.kind;
    }
    if (bankAccount) {
        Random random = RecordRandom(seed, TStream::BankAccount, index);
        const std::vector<std::string>& codes = BankCodes(person.countryIso);
        TBankAccount account =
            serials.bankAccount
                ? BankAccountOfSerial(person.countryIso, codes, serials.bankAccount->first,
                                      serials.bankAccount->second, random)
                : DrawBankAccount(person.countryIso, codes, random);
        numbers.bankAccount = std::move(account.number);
        numbers.bankAccountKind = account.kind;
    }
    return numbers;
}

} // namespace tavrinel::engine
