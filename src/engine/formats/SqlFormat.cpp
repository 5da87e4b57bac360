#include "Format.h"
#include "SqlDialect.h"
#include "ValuesFormat.h"

#include <algorithm>

namespace tavrinel::engine {

namespace {

// SQL that loads as it is: the session settings, one transaction, the table
// when asked, and multi-row INSERTs. Batches are counted from the first
// record of the whole run, so a shard's statements fit its neighbours'.
class TSqlFormat final : public TFormat {
public:
    TSqlFormat(const std::vector<TColumn>& columns, const TSqlSettings& settings,
               std::uint64_t count)
        : dialect_(settings.dialect), table_(settings.table), createTable_(settings.createTable),
          batch_(std::min<std::uint64_t>(settings.batch, MaxBatchRows(dialect_))), count_(count) {
        columns_ = SqlColumnsOf(columns);
        insertHead_ = InsertHead(dialect_, table_, columns_);
        for (const TColumn& column : columns)
            fields_.push_back(column.field);
    }

    void RenderTo(std::string& out, std::string_view value,
                  const TFieldInfo& field) const override {
        if (value.find('\0') != std::string_view::npos)
            RefuseNul(value, ColumnOf(field.field));
        out += ValueLiteral(dialect_, field.sql, value);
    }
    std::string Head() const override {
        return LoadStart(dialect_, table_, columns_, createTable_);
    }
    std::string Prefix(std::size_t column) const override { return column == 0 ? "" : ", "; }
    void OpenRecord(std::string& out, std::uint64_t index) const override {
        if (index % batch_ == 0)
            out += insertHead_;
        out += '(';
    }
    void CloseRecord(std::string& out, std::uint64_t index) const override {
        const bool lastOfBatch = (index + 1) % batch_ == 0 || index + 1 == count_;
        out += lastOfBatch ? ");\n" : "),\n";
    }
    std::string Tail() const override { return LoadEnd(dialect_); }

private:
    // The name of the first column showing `field`, as errors give it.
    std::string_view ColumnOf(TField field) const {
        for (std::size_t i = 0; i < fields_.size(); ++i)
            if (fields_[i] == field)
                return columns_[i].name;
        return InfoOf(field).key;
    }

    TSqlDialect dialect_;
    std::string table_;
    bool createTable_;
    std::uint64_t batch_;
    std::uint64_t count_;
    std::vector<TSqlColumn> columns_;
    std::vector<TField> fields_; // of columns_, one for one
    std::string insertHead_;
};

} // namespace

std::unique_ptr<TFormat> MakeSqlFormat(const std::vector<TColumn>& columns,
                                       const TSqlSettings& settings, std::uint64_t count) {
    return std::make_unique<TSqlFormat>(columns, settings, count);
}

} // namespace tavrinel::engine
