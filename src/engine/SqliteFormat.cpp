#include "SqliteFormat.h"

#include <cstring>

namespace tavrinel::engine {

namespace {

// Each value as its length, then its bytes: values may hold any byte.
class TSqliteFormat final : public TFormat {
public:
    explicit TSqliteFormat(std::size_t columns) : columns_(columns) {}

    std::string Render(std::string_view value, TValueType) const override {
        return std::string(value);
    }
    void AppendRecord(std::string& out, std::uint64_t,
                      const std::string_view* values) const override {
        for (std::size_t i = 0; i < columns_; ++i) {
            const auto size = static_cast<std::uint32_t>(values[i].size());
            out.append(reinterpret_cast<const char*>(&size), sizeof size);
            out.append(values[i]);
        }
    }

private:
    std::size_t columns_;
};

} // namespace

std::unique_ptr<TFormat> MakeSqliteFormat(const std::vector<TColumn>& columns) {
    return std::make_unique<TSqliteFormat>(columns.size());
}

TColumnType SqlTypeOf(TValueType type) {
    switch (type) {
    case TValueType::Integer:
        return TColumnType::Integer;
    case TValueType::Date:
        return TColumnType::Date;
    case TValueType::Text:
        break;
    }
    return TColumnType::Text;
}

std::vector<TSqlColumn> SqlColumnsOf(const std::vector<TColumn>& columns) {
    std::vector<TSqlColumn> typed;
    for (const TColumn& column : columns)
        typed.push_back({column.name, SqlTypeOf(InfoOf(column.field).type)});
    return typed;
}

void TSqliteSink::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        for (std::string_view& value : values_) {
            std::uint32_t size = 0;
            std::memcpy(&size, bytes.data(), sizeof size);
            value = bytes.substr(sizeof size, size);
            bytes.remove_prefix(sizeof size + size);
        }
        writer_.Insert(values_);
    }
}

} // namespace tavrinel::engine
