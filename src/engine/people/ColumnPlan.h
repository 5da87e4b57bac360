#pragma once

// How a run's columns become bytes. A record is the format's opening, then
// for each column the bytes between it and the column before (the earlier
// column's suffix and this one's prefix, joined once) and its value, then
// the last suffix and the closing. Values from a name or address row are
// rendered once per row and kept in the row, in the order of the columns.

#include "engine/formats/Format.h"
#include "engine/model/Fields.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel::engine {

class TColumnPlan {
public:
    // With `uniquePhones`, the telephone fields are the record's own rather than the row's.
    TColumnPlan(const std::vector<TColumn>& columns, const TFormat& format,
                bool uniquePhones = false);

    std::size_t Count() const { return sources_.size(); }
    TFieldSource SourceOf(std::size_t column) const { return sources_[column]; }
    TField FieldOf(std::size_t column) const { return fields_[column]; }
    // The bytes before column `column`'s value, and after the last one's.
    std::string_view Before(std::size_t column) const { return before_[column]; }
    std::string_view After() const { return after_; }
    // All of those together.
    std::size_t SeparatorBytes() const { return separatorBytes_; }

    // The columns a name row or an address row gives, in their order.
    const std::vector<std::size_t>& NameColumns() const { return nameColumns_; }
    const std::vector<std::size_t>& AddressColumns() const { return addressColumns_; }

    bool Wants(TField field) const;
    bool HasRecordFields() const { return recordFields_ > 0; }
    // Drawn fields read the romanised name and the gender of the name row.
    bool NeedsNameFacts() const { return HasRecordFields(); }
    bool WantsNationalId() const;
    bool WantsBankAccount() const;
    bool NeedsIdentityNumbers() const { return WantsNationalId() || WantsBankAccount(); }
    // The identity numbers and bank accounts are the address's country's.
    bool NeedsAddress() const {
        return !addressColumns_.empty() || NeedsIdentityNumbers() || WantsTelephone();
    }
    bool WantsTelephone() const;
    bool NeedsCountryCode() const;

private:
    std::vector<TField> fields_;
    std::vector<TFieldSource> sources_;
    std::vector<std::string> before_;
    std::string after_;
    std::size_t separatorBytes_ = 0;
    std::vector<std::size_t> nameColumns_;
    std::vector<std::size_t> addressColumns_;
    std::size_t recordFields_ = 0;
};

} // namespace tavrinel::engine
