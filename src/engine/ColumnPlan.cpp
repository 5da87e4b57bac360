#include "ColumnPlan.h"

#include <algorithm>

namespace tavrinel::engine {

TColumnPlan::TColumnPlan(const std::vector<TColumn>& columns, const TFormat& format) {
    const bool separate = format.SeparateValues();
    for (std::size_t column = 0; column < columns.size(); ++column) {
        const TField field = columns[column].field;
        wanted_.push_back(field);
        prefixes_.push_back(format.Prefix(column));
        suffixes_.push_back(format.Suffix(column));
        const TFieldSource source = InfoOf(field).source;
        if (source == TFieldSource::Record) {
            pieces_.push_back({source, recordFields_.size()});
            recordFields_.push_back(field);
            recordColumns_.push_back(column);
            continue;
        }
        TRowColumns& row = source == TFieldSource::NameRow ? nameColumns_ : addressColumns_;
        if (separate || pieces_.empty() || pieces_.back().source != source)
            pieces_.push_back({source, row.runs++});
        row.fields.push_back(field);
        row.columns.push_back(column);
        row.runOf.push_back(row.runs - 1);
    }
}

bool TColumnPlan::Wants(TField field) const {
    return std::find(wanted_.begin(), wanted_.end(), field) != wanted_.end();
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

std::vector<std::string> TColumnPlan::JoinRuns(const TRowColumns& row,
                                               const std::vector<std::string>& rendered) const {
    std::vector<std::string> runs(row.runs);
    for (std::size_t i = 0; i < rendered.size(); ++i) {
        const std::size_t column = row.columns[i];
        runs[row.runOf[i]] += prefixes_[column] + rendered[i] + suffixes_[column];
    }
    return runs;
}

void TColumnPlan::AppendRecordValue(std::string& out, std::size_t index,
                                    std::string_view rendered) const {
    const std::size_t column = recordColumns_[index];
    out += prefixes_[column];
    out += rendered;
    out += suffixes_[column];
}

} // namespace tavrinel::engine
