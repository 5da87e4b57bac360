#include "SqliteFormat.h"

#include <cstring>

namespace tavrinel::engine {

namespace {

// Each value as its length, then its bytes: values may hold any byte.
class TSqliteFormat final : public TFormat {
public:
    std::string Render(std::string_view value, TValueType) const override {
        const auto size = static_cast<std::uint32_t>(value.size());
        std::string encoded(sizeof size, '\0');
        std::memcpy(encoded.data(), &size, sizeof size);
        return encoded.append(value);
    }
    std::string Prefix(std::size_t) const override { return {}; }
    void OpenRecord(std::string&, std::uint64_t) const override {}
    void CloseRecord(std::string&, std::uint64_t) const override {}
};

} // namespace

std::unique_ptr<TFormat> MakeSqliteFormat() {
    return std::make_unique<TSqliteFormat>();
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
