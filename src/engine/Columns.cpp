#include "Columns.h"

#include "generation/RecordLines.h"

#include <algorithm>

namespace tavrinel::engine {

namespace {

void Add(std::vector<TColumn>& columns, TField field) {
    columns.push_back({field, std::string(InfoOf(field).key)});
}

} // namespace

std::vector<TColumn> DefaultColumns(TOutputFormat format, const TSelection& selection,
                                    const std::vector<TField>& identityFields) {
    std::vector<TColumn> columns;
    const bool text = format == TOutputFormat::Text;
    if (text) {
        Add(columns, TField::NameBlock);
        if (selection.includeInformation)
            Add(columns, TField::ContactBlock);
    } else {
        for (const TField field : {TField::Category, TField::Gender, TField::GivenName,
                                   TField::MiddleInitial, TField::Surname, TField::Name})
            Add(columns, field);
        if (selection.includeInformation && WantsAddress(selection.informationKind)) {
            for (const TField field :
                 {TField::Street, TField::City, TField::State, TField::Postcode, TField::Country})
                Add(columns, field);
        }
        if (selection.includeInformation && WantsTelephone(selection.informationKind))
            Add(columns, TField::Telephone);
    }
    for (const TField field : NameableFields()) {
        if (std::find(identityFields.begin(), identityFields.end(), field) != identityFields.end())
            Add(columns, field);
    }
    return columns;
}

} // namespace tavrinel::engine
