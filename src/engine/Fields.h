#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel::engine {

// Every value a record can carry, in the order records carry them. The name
// row gives the first six and the address row the next six and the
// international number and country code; the rest are drawn for each record.
enum class TField : std::uint8_t {
    Category,
    Gender,
    GivenName,
    MiddleInitial,
    Surname,
    Name,
    Street,
    City,
    State,
    Postcode,
    Country,
    Telephone,
    Email,
    Username,
    Birthdate,
    Age,
    PhoneE164,
    CountryCode,
    NationalId,
    NationalIdKind,
    BankAccount,
    BankAccountKind,
    // The window's own blocks of lines, for text output only.
    NameBlock,
    ContactBlock,
};
inline constexpr std::size_t FieldCount = std::size_t(TField::ContactBlock) + 1;

enum class TValueType : std::uint8_t { Text, Integer, Date };
enum class TFieldSource : std::uint8_t { NameRow, AddressRow, Record };

struct TFieldInfo {
    std::string_view key;   // the column's name in CSV, JSON and SQL
    std::string_view label; // before its value in text output
    TValueType type;
    TFieldSource source;
};

const TFieldInfo& InfoOf(TField field);

// The field named `key`, as --columns and the CSV header spell it.
std::optional<TField> FieldNamed(std::string_view key);

// Every field a user can name, in the order records carry them.
const std::vector<TField>& NameableFields();

// One column of the output: a field under the name it is written with.
struct TColumn {
    TField field;
    std::string name;
};

} // namespace tavrinel::engine
