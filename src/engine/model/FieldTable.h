/*
 * Lists one TFieldInfo per TField, in enum order, built by three constexpr helpers that fill in
 * what each kind of field shares, and checks the table when it compiles. Stored fields come from a
 * database column of the name or address row. FromRow fields are made from such a row without a
 * column of their own. Drawn fields are drawn per record from their own stream. Two static_asserts
 * keep each row at its field's index with a key and a consistent origin, and keep the fields
 * marked for --identity exactly the listed ones.
 */
#pragma once

// The rows of the field table, one per field in the order of TField. The
// people source keeps the code that makes each value in a table of its own,
// checked against this one when it compiles.

#include "Fields.h"
#include "store/DatabaseTables.h"

#include <algorithm>
#include <array>

namespace tavrinel::engine {

namespace field_rows {

using enum TFieldGroup;
using enum TFieldSource;
using TColumnType::Date;
using TColumnType::Integer;
using TColumnType::Text;

// Stored values are plain text from the named column. A field whose source is NameRow reads the
// name-row stream, any other source reads the address-row stream, and none is marked for
// --identity.
constexpr TFieldInfo Stored(TField field, std::string_view key, std::string_view label,
                            TFieldGroup group, TFieldSource source, const char* column,
                            std::string_view withWord = {}) {
    const TStream stream = source == NameRow ? TStream::NameRow : TStream::AddressRow;
    return {field,  key,    label,    group, source, TValueOrigin::StoredColumn,
            column, stream, withWord, Text,  false};
}

// Like Stored but with no column, the value being made from the row. The last argument is how
// phone_e164 and country_code join --identity.
constexpr TFieldInfo FromRow(TField field, std::string_view key, std::string_view label,
                             TFieldGroup group, TFieldSource source, std::string_view withWord = {},
                             bool inIdentity = false) {
    const TStream stream = source == NameRow ? TStream::NameRow : TStream::AddressRow;
    return {field,   key,    label,    group, source,    TValueOrigin::FromRow,
            nullptr, stream, withWord, Text,  inIdentity};
}

// Drawn values always get group Identity, source Record and origin FromRecord, and are marked for
// --identity. Several fields share one stream, as birthdate and age do.
constexpr TFieldInfo Drawn(TField field, std::string_view key, std::string_view label,
                           TStream stream, std::string_view withWord, TColumnType sql = Text) {
    return {field,   key,    label,    Identity, Record, TValueOrigin::FromRecord,
            nullptr, stream, withWord, sql,      true};
}

inline constexpr std::array<TFieldInfo, FieldCount> Table = {{
    Stored(TField::Category, "category", "Category", Name, NameRow, column::Category),
    Stored(TField::Gender, "gender", "Gender", Name, NameRow, column::Gender),
    Stored(TField::GivenName, "given_name", "Given name", Name, NameRow, column::GivenName),
    Stored(TField::MiddleInitial, "middle_initial", "Middle initial", Name, NameRow,
           column::MiddleInitial),
    Stored(TField::Surname, "surname", "Surname", Name, NameRow, column::Surname),
    FromRow(TField::Name, "name", "Name", Name, NameRow),
    Stored(TField::Street, "street", "Street", Address, AddressRow, column::Street),
    Stored(TField::City, "city", "City", Address, AddressRow, column::City),
    Stored(TField::State, "state", "State", Address, AddressRow, column::State),
    Stored(TField::Postcode, "postcode", "Postcode", Address, AddressRow, column::Postcode),
    Stored(TField::Country, "country", "Country", Address, AddressRow, column::Country),
    Stored(TField::Telephone, "telephone", "Telephone", Telephone, AddressRow, column::Telephone,
           "phone"),
    Drawn(TField::Email, "email", "E-mail", TStream::Domain, "email"),
    Drawn(TField::Username, "username", "User name", TStream::Username, "username"),
    Drawn(TField::Birthdate, "birthdate", "Date of birth", TStream::Birthdate, "birthdate", Date),
    Drawn(TField::Age, "age", "Age", TStream::Birthdate, "age", Integer),
    FromRow(TField::PhoneE164, "phone_e164", "Phone (international)", Identity, AddressRow,
            "phone-e164", true),
    FromRow(TField::CountryCode, "country_code", "Country code", Identity, AddressRow,
            "country-code", true),
    Drawn(TField::NationalId, "national_id", "National ID", TStream::NationalId, "national-id"),
    Drawn(TField::NationalIdKind, "national_id_kind", "National ID kind", TStream::NationalId,
          "national-id"),
    Drawn(TField::BankAccount, "bank_account", "Bank account", TStream::BankAccount,
          "bank-account"),
    Drawn(TField::BankAccountKind, "bank_account_kind", "Bank account kind", TStream::BankAccount,
          "bank-account"),
    FromRow(TField::NameBlock, "name_block", "", Block, NameRow),
    FromRow(TField::AddressBlock, "address_block", "", Block, AddressRow),
    FromRow(TField::TelephoneBlock, "telephone_block", "", Block, AddressRow),
}};

// A forgotten row leaves a default one behind, which fails here; so does a
// drawn value that claims to come from a row, or the other way round.
constexpr bool EveryFieldHasItsRow() {
    // Row i must describe field i, have a key, and come from the record exactly when its source is
    // Record.
    for (std::size_t i = 0; i < Table.size(); ++i) {
        const TFieldInfo& info = Table[i];
        if (info.field != static_cast<TField>(i) || info.key.empty() ||
            (info.origin == TValueOrigin::FromRecord) != (info.source == Record))
            return false;
    }
    return true;
}
static_assert(EveryFieldHasItsRow(), "every field needs its one row, in the order of TField");

// What --identity asked for when the promise of stable output was made.
constexpr TField IdentityOfDatabaseVersion3[] = {
    TField::Email,       TField::Username,       TField::Birthdate,  TField::Age,
    TField::PhoneE164,   TField::CountryCode,    TField::NationalId, TField::NationalIdKind,
    TField::BankAccount, TField::BankAccountKind};

// For each row, inIdentity must equal membership in the frozen list, so marking a new field for
// --identity, or dropping one, stops the build.
constexpr bool IdentityIsFrozen() {
    for (const TFieldInfo& info : Table) {
        const bool frozen =
            std::find(std::begin(IdentityOfDatabaseVersion3), std::end(IdentityOfDatabaseVersion3),
                      info.field) != std::end(IdentityOfDatabaseVersion3);
        if (info.inIdentity != frozen)
            return false;
    }
    return true;
}
static_assert(IdentityIsFrozen(),
              "--identity must keep the fields it had; ask for new ones by name");

} // namespace field_rows

// A reference to the one array, so every user reads the same rows without a copy.
inline constexpr const std::array<TFieldInfo, FieldCount>& FieldTable = field_rows::Table;

} // namespace tavrinel::engine
