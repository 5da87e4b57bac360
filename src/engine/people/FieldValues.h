#pragma once

// The code behind the field table: values made from a database row, and
// values drawn for a record from keys of their own.

#include "IdentityNumbers.h"
#include "UniqueValues.h"
#include "engine/model/Fields.h"
#include "generation/RecordLines.h"

#include <QDate>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrinel {
class TBirthDateDrawer;
}

namespace tavrinel::engine {

// A row as the values made from it read it, with the run's settings.
struct TRowContext {
    const TFieldReader& field;
    TNameFormat nameFormat;
    // The address block ends with the country when the run is not tied to one.
    bool countryLine;
    std::string_view isoCode;
    // The row carries the builder's E.164 number (columns E164 and E164Known).
    bool e164Joined;
};

// What every record's draws share.
struct TDrawSettings {
    std::uint64_t seed = 0;
    QDate asOf;
    const TBirthDateDrawer* birthDates = nullptr;
    const TIdentityNumbers* identityNumbers = nullptr;
    // The numbers the run writes; each has a key of its own.
    bool nationalId = false;
    bool bankAccount = false;
    // Under --unique-fields; null otherwise.
    const TUniqueValues* unique = nullptr;
    bool uniqueUsers = false;
    bool uniqueNationalIds = false;
    bool uniqueBankAccounts = false;
};

// The facts of a record's rows that its drawn values read.
struct TRowFacts {
    std::string_view givenAscii;
    std::string_view surnameAscii;
    bool female = false;
    std::string_view isoCode;
    std::string_view placeCode;
    // Under --unique-fields phone: the address row's number in its forms.
    std::string_view telephone;
    std::string_view phoneE164;
    std::string_view telephoneBlock;
};

// The draws of one record, each made once and only when a field asks.
class TRecordDraws {
public:
    // `uniqueUserName`: the name line's own user name under --unique, else
    // null. `userNameRoom`: where the user name is made, kept by the caller
    // from record to record.
    // `keys`: where the record stands under --unique-fields, else null.
    TRecordDraws(const TDrawSettings& settings, std::uint64_t index, const TRowFacts& person,
                 const std::string* uniqueUserName, std::string& userNameRoom,
                 const TUniqueKeys* keys = nullptr)
        : settings_(settings), index_(index), person_(person), uniqueUserName_(uniqueUserName),
          userName_(userNameRoom), keys_(keys) {}

    const std::string& UserName();
    std::string_view Domain() const;
    QDate BirthDate();
    int Age();
    const TIdentityNumbers::TNumbers& Numbers();
    const TRowFacts& Person() const { return person_; }
    // Under --unique-fields phone: `stored` made the record's own.
    void UniquePhone(std::string_view stored, std::string& out) const;

private:
    const TUniqueValues::TNationalIdKey& NationalIdKey();

    const TDrawSettings& settings_;
    std::uint64_t index_;
    TRowFacts person_;
    const std::string* uniqueUserName_;
    std::string& userName_;
    bool userNameMade_ = false;
    std::optional<QDate> birthDate_;
    std::optional<TIdentityNumbers::TNumbers> numbers_;
    const TUniqueKeys* keys_;
    std::optional<TUniqueValues::TNationalIdKey> nationalIdKey_;
};

// The code that makes a value from its row, or draws it for the record.
using TRowValue = std::string (*)(const TRowContext& row);
// Drawn values are appended to `out`, whose room long runs keep.
using TRecordValue = void (*)(TRecordDraws& record, std::string& out);

// The code behind one field of the table: none for a column read as it is.
struct TFieldCode {
    TField field;
    TRowValue fromRow = nullptr;
    TRecordValue fromRecord = nullptr;
};
const TFieldCode& CodeOf(TField field);

// One function per field of the table not read straight from a column.
namespace field_value {
std::string NameLine(const TRowContext& row);
std::string NameBlock(const TRowContext& row);
std::string AddressBlock(const TRowContext& row);
std::string TelephoneBlock(const TRowContext& row);
std::string PhoneE164(const TRowContext& row);
std::string CountryCode(const TRowContext& row);

void Email(TRecordDraws& record, std::string& out);
void Username(TRecordDraws& record, std::string& out);
void Birthdate(TRecordDraws& record, std::string& out);
void Age(TRecordDraws& record, std::string& out);
void NationalId(TRecordDraws& record, std::string& out);
void NationalIdKind(TRecordDraws& record, std::string& out);
void BankAccount(TRecordDraws& record, std::string& out);
void BankAccountKind(TRecordDraws& record, std::string& out);
// Under --unique-fields phone, the telephone fields are the record's own.
void UniqueTelephone(TRecordDraws& record, std::string& out);
void UniquePhoneE164(TRecordDraws& record, std::string& out);
void UniqueTelephoneBlock(TRecordDraws& record, std::string& out);
} // namespace field_value

} // namespace tavrinel::engine
