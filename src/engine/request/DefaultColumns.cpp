/*
 * Builds the column list a run writes when the user names none: the name, then the address and
 * telephone parts if asked for, then the identity fields. Text output gets whole blocks of lines;
 * other outputs get each nameable field of a group, in the order NameableFields lists them.
 */
#include "DefaultColumns.h"

#include <algorithm>

namespace tavrinel::engine {

namespace {

void Add(std::vector<TColumn>& columns, TField field) {
    columns.push_back({field, std::string(InfoOf(field).key)});
}

void AddGroup(std::vector<TColumn>& columns, TFieldGroup group) {
    for (const TField field : NameableFields()) {
        if (InfoOf(field).group == group)
            Add(columns, field);
    }
}

} // namespace

std::vector<TColumn> DefaultColumns(TOutputFormat format, TContactLines contact,
                                    const std::vector<TField>& identityFields) {
    std::vector<TColumn> columns;
    if (format == TOutputFormat::Text) {
        Add(columns, TField::NameBlock);
        if (contact.address)
            Add(columns, TField::AddressBlock);
        if (contact.telephone)
            Add(columns, TField::TelephoneBlock);
    } else {
        AddGroup(columns, TFieldGroup::Name);
        if (contact.address)
            AddGroup(columns, TFieldGroup::Address);
        if (contact.telephone)
            AddGroup(columns, TFieldGroup::Telephone);
    }
    // Identity fields follow NameableFields' order, not the caller's, so a field listed twice in
    // identityFields is still added once, and one outside that list is never added.
    for (const TField field : NameableFields()) {
        if (std::find(identityFields.begin(), identityFields.end(), field) != identityFields.end())
            Add(columns, field);
    }
    return columns;
}

} // namespace tavrinel::engine
