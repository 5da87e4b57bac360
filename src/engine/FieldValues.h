#pragma once

// The code behind the field table: values made from a database row, and
// values drawn for a record from keys of their own.

#include "IdentityNumbers.h"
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
};

// The facts of a record's rows that its drawn values read.
struct TRowFacts {
    std::string_view givenAscii;
    std::string_view surnameAscii;
    bool female = false;
    std::string_view isoCode;
    std::string_view placeCode;
};

// The draws of one record, each made once and only when a field asks.
class TRecordDraws {
public:
    // `uniqueUserName`: the name line's own user name under --unique, else
    // null. `userNameRoom`: where the user name is made, kept by the caller
    // from record to record.
    TRecordDraws(const TDrawSettings& settings, std::uint64_t index, const TRowFacts& person,
                 const std::string* uniqueUserName, std::string& userNameRoom)
        : settings_(settings), index_(index), person_(person), uniqueUserName_(uniqueUserName),
          userName_(userNameRoom) {}

    const std::string& UserName();
    std::string_view Domain() const;
    QDate BirthDate();
    int Age();
    const TIdentityNumbers::TNumbers& Numbers();

private:
    const TDrawSettings& settings_;
    std::uint64_t index_;
    TRowFacts person_;
    const std::string* uniqueUserName_;
    std::string& userName_;
    bool userNameMade_ = false;
    std::optional<QDate> birthDate_;
    std::optional<TIdentityNumbers::TNumbers> numbers_;
};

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
} // namespace field_value

} // namespace tavrinel::engine
