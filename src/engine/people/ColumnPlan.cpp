/*
 * Builds, once per run, the per-column tables a record is rendered from: each column's field,
 * where its value comes from, and the joined bytes that come before it.
 */
#include "ColumnPlan.h"

#include <algorithm>

namespace tavrinel::engine {

namespace {

bool IsTelephone(TField field) {
    return field == TField::Telephone || field == TField::PhoneE164 ||
           field == TField::TelephoneBlock;
}

} // namespace

TColumnPlan::TColumnPlan(const std::vector<TColumn>& columns, const TFormat& format,
                         bool uniquePhones) {
    // Holds the previous column's suffix until it is joined to the next column's prefix. With
    // prefixes <a>, <b> and suffixes </a>, </b>, before_ becomes "<a>" then "</a><b>", after_ is
    // "</b>", and SeparatorBytes is 3 + 7 + 4 = 14.
    std::string suffix;
    for (std::size_t column = 0; column < columns.size(); ++column) {
        const TField field = columns[column].field;
        // With uniquePhones the telephone fields count as record fields, so HasRecordFields and
        // NeedsNameFacts become true even when no other drawn field is asked for.
        const TFieldSource source =
            uniquePhones && IsTelephone(field) ? TFieldSource::Record : InfoOf(field).source;
        fields_.push_back(field);
        sources_.push_back(source);
        before_.push_back(suffix.append(format.Prefix(column)));
        suffix = format.Suffix(column);
        if (source == TFieldSource::NameRow)
            nameColumns_.push_back(column);
        else if (source == TFieldSource::AddressRow)
            addressColumns_.push_back(column);
        else
            ++recordFields_;
    }
    after_ = suffix;
    separatorBytes_ = after_.size();
    for (const std::string& before : before_)
        separatorBytes_ += before.size();
}

bool TColumnPlan::Wants(TField field) const {
    return std::find(fields_.begin(), fields_.end(), field) != fields_.end();
}

bool TColumnPlan::WantsTelephone() const {
    return std::any_of(fields_.begin(), fields_.end(), IsTelephone);
}

bool TColumnPlan::WantsNationalId() const {
    return Wants(TField::NationalId) || Wants(TField::NationalIdKind);
}

bool TColumnPlan::WantsBankAccount() const {
    return Wants(TField::BankAccount) || Wants(TField::BankAccountKind);
}

bool TColumnPlan::NeedsCountryCode() const {
    return Wants(TField::PhoneE164) || Wants(TField::CountryCode) || NeedsIdentityNumbers();
}

} // namespace tavrinel::engine
