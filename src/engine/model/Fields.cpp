/*
 * Answers questions about the field table by scanning the FieldTable rows or by indexing them with
 * a field's enum value. NameableFields and WithWords are built once, on their first call, into
 * function-local statics, so the references they return stay valid for the rest of the program;
 * the other lists are rebuilt on every call. Because InfoOf reads the row at a field's number, the
 * enum order in Fields.h and the row order in FieldTable must match. PeopleTableShape turns the
 * chosen columns into the typed, labelled table shape that the formats write.
 */
#include "Fields.h"

#include "FieldTable.h"

#include <algorithm>
#include <array>

namespace tavrinel::engine {

namespace {

using enum TFieldGroup;
constexpr const std::array<TFieldInfo, FieldCount>& Table = FieldTable;

} // namespace

const TFieldInfo& InfoOf(TField field) {
    // Indexes by the enum's value, so the row for each field must sit at that field's position in
    // FieldTable.
    return Table[static_cast<std::size_t>(field)];
}

const std::vector<TField>& NameableFields() {
    static const std::vector<TField> fields = [] {
        std::vector<TField> nameable;
        for (const TFieldInfo& info : Table) {
            // Block fields exist only for text output, so they are left out here; FieldNamed
            // searches only this list and so never finds them.
            if (info.group != Block)
                nameable.push_back(info.field);
        }
        return nameable;
    }();
    return fields;
}

std::optional<TField> FieldNamed(std::string_view key) {
    for (const TField field : NameableFields()) {
        // The comparison is exact and case-sensitive; callers such as Words.cpp lower the key
        // before they ask.
        if (InfoOf(field).key == key)
            return field;
    }
    return std::nullopt;
}

const std::vector<std::string_view>& WithWords() {
    static const std::vector<std::string_view> words = [] {
        std::vector<std::string_view> all;
        for (const TFieldInfo& info : Table) {
            // Fields with an empty --with word are skipped, and a word shared by several rows is
            // kept once, at its first row's place.
            if (!info.withWord.empty() &&
                std::find(all.begin(), all.end(), info.withWord) == all.end())
                all.push_back(info.withWord);
        }
        return all;
    }();
    return words;
}

std::vector<TField> FieldsOfWithWord(std::string_view word) {
    std::vector<TField> fields;
    for (const TFieldInfo& info : Table) {
        if (info.withWord == word)
            fields.push_back(info.field);
    }
    return fields;
}

std::vector<TField> IdentityFields() {
    std::vector<TField> fields;
    for (const TFieldInfo& info : Table) {
        if (info.inIdentity)
            fields.push_back(info.field);
    }
    return fields;
}

bool CountryDecides(TField field) {
    return InfoOf(field).source == TFieldSource::AddressRow || field == TField::NationalId ||
           field == TField::NationalIdKind || field == TField::BankAccount ||
           field == TField::BankAccountKind;
}

bool BirthDateDecides(TField field) {
    return field == TField::Birthdate || field == TField::Age || field == TField::NationalId;
}

TTableShape PeopleTableShape(std::string name, std::uint64_t count,
                             const std::vector<TColumn>& columns) {
    TTableShape table;
    table.name = std::move(name);
    table.count = count;
    for (const TColumn& column : columns) {
        const TFieldInfo& info = InfoOf(column.field);
        TTableColumn typed(column.name, info.sql);
        typed.label = std::string(info.label);
        // Block fields hold several lines, and the formats are told so through this flag.
        typed.lines = info.group == TFieldGroup::Block;
        table.columns.push_back(std::move(typed));
    }
    return table;
}

} // namespace tavrinel::engine
