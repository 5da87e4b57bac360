/*
 * Supplies the pieces that carry a schema table's records into SQLite: a format that hands each
 * value on unchanged, the columns typed by their field's SQL type, and the sink that cuts each
 * block back into values and inserts each record through TSqliteTableWriter.
 */
#include "SqliteFormat.h"

#include <cassert>

namespace tavrinel::engine {

namespace {

// Each value as it is, handed on alone.
class TValuesFormat final : public TFormat {
public:
    std::string Render(std::string_view value, const TFieldInfo&) const override {
        return std::string(value);
    }
    std::string Prefix(std::size_t) const override { return {}; }
    void OpenRecord(std::string&, std::uint64_t) const override {}
    void CloseRecord(std::string&, std::uint64_t) const override {}
    bool SeparateValues() const override { return true; }
};

} // namespace

std::unique_ptr<TFormat> MakeValuesFormat() {
    return std::make_unique<TValuesFormat>();
}

// Column names are kept, and each takes the sql type its field's info gives, in column order.
std::vector<TSqlColumn> SqlColumnsOf(const std::vector<TColumn>& columns) {
    std::vector<TSqlColumn> typed;
    for (const TColumn& column : columns)
        typed.push_back({column.name, InfoOf(column.field).sql});
    return typed;
}

// A table has no bytes around its rows.
void TSqliteSink::Write(std::string_view bytes) {
    // Only the empty head and tail of a table may arrive here.
    assert(bytes.empty());
    (void)bytes;
}

void TSqliteSink::Write(const TBlock& block) {
    // `ends` holds the end offset of each value in `bytes`, record after record. With two columns
    // and ends {3, 5, 9, 9}, the first record is bytes [0,3) and [3,5), and the second is [5,9)
    // and an empty value.
    assert(block.ends.size() % values_.size() == 0);
    std::size_t begin = 0;
    for (std::size_t next = 0; next < block.ends.size();) {
        for (std::string_view& value : values_) {
            const std::size_t end = block.ends[next++];
            value = std::string_view(block.bytes).substr(begin, end - begin);
            begin = end;
        }
        // The views point into `block.bytes` and are valid only for the length of this call.
        writer_.Insert(values_);
    }
}

} // namespace tavrinel::engine
