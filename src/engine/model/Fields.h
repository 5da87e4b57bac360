#pragma once

// The field table: every value a record can carry, with where it comes from,
// the stream its draws are keyed by, the --with word that asks for it and the
// type of its values. Adding a field is one row in FieldTable.h plus the
// code that makes its value, in the people source's own table
// (engine/people/FieldValues.cpp).

#include "ColumnTypes.h"
#include "RecordKey.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel::engine {

// In the order records carry them.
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
    AddressBlock,
    TelephoneBlock,
};
inline constexpr std::size_t FieldCount = std::size_t(TField::TelephoneBlock) + 1;

enum class TFieldGroup : std::uint8_t { Name, Address, Telephone, Identity, Block };

// Which database row a value is made from, if any: a row's values are made
// once per row, the record's own once per record.
enum class TFieldSource : std::uint8_t { NameRow, AddressRow, Record };

// Where a field's value comes from.
enum class TValueOrigin : std::uint8_t { StoredColumn, FromRow, FromRecord };

struct TFieldInfo {
    TField field;
    std::string_view key;   // the column's name in CSV, JSON and SQL, and in --columns
    std::string_view label; // before its value in text output
    TFieldGroup group;
    TFieldSource source;
    // Where the value comes from: a column of the row read as it is, code
    // that makes it from the row, or code that draws it for the record.
    TValueOrigin origin;
    const char* storedColumn;
    TStream stream;
    // The --with word that asks for it; empty for fields every run may name.
    std::string_view withWord;
    TColumnType sql;
    // Part of --identity, which stays what it was for database version 3: a
    // field added later is asked for by name, so no existing run changes.
    bool inIdentity;
};

const TFieldInfo& InfoOf(TField field);

// The field named `key`, as --columns and the CSV header spell it.
std::optional<TField> FieldNamed(std::string_view key);

// Every field a user can name, in the order records carry them.
const std::vector<TField>& NameableFields();

// The --with words, in the order of their fields, and the fields each asks for.
const std::vector<std::string_view>& WithWords();
std::vector<TField> FieldsOfWithWord(std::string_view word);
// What --identity asks for.
std::vector<TField> IdentityFields();

// Whether the address's country decides the field's value: its address row,
// or a number of the country (national identity number, bank account).
bool CountryDecides(TField field);
// Whether the birth date does, and so the ages and the as-of date: the date
// itself, the age, and the national identity numbers that encode it.
bool BirthDateDecides(TField field);

// One column of the output: a field under the name it is written with.
struct TColumn {
    TField field;
    std::string name;
};

// A table of people records as the formats see it: each column typed and
// labelled as the field table says.
TTableShape PeopleTableShape(std::string name, std::uint64_t count,
                             const std::vector<TColumn>& columns);

} // namespace tavrinel::engine
