#pragma once

// The types of the values a column holds, and a column as a table declares
// it: every output types its columns from these, and a schema's tables add
// their constraints.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tavrinel::engine {

// age is Integer, birthdate Date (ISO YYYY-MM-DD), everything else Text. A
// schema's tables also hold BigInteger (sequences, whole numbers), Decimal
// ("-12.50"), Timestamp ("YYYY-MM-DD HH:MM:SS") and Uuid columns.
enum class TColumnType { Text, Integer, Date, BigInteger, Decimal, Timestamp, Uuid };

struct TTableColumn {
    TTableColumn() = default;
    TTableColumn(std::string columnName, TColumnType columnType)
        : name(std::move(columnName)), type(columnType) {}

    std::string name;
    TColumnType type = TColumnType::Text;
    // What text output writes before the value ("Date of birth"), or, for
    // the window's blocks of lines, nothing: the value is whole lines.
    std::string label;
    bool lines = false;
    // Digits in all and after the point, for Decimal.
    int precision = 0;
    int scale = 0;
    // The constraints a schema's tables declare; a single table has none.
    bool notNull = false;
    bool primaryKey = false;
    bool unique = false;
    // A foreign key: the table and column it references.
    std::string referencesTable;
    std::string referencesColumn;

    // Keys, unique columns and references need a type the server can index.
    bool Indexed() const { return primaryKey || unique || !referencesTable.empty(); }
    // Written bare in JSON: whole and decimal numbers.
    bool Numeric() const {
        return type == TColumnType::Integer || type == TColumnType::BigInteger ||
               type == TColumnType::Decimal;
    }
};

// A table as the outputs see it: its name, rows and typed columns with
// their constraints, parents before children.
struct TTableShape {
    std::string name;
    std::uint64_t count = 0;
    std::vector<TTableColumn> columns;
};

} // namespace tavrinel::engine
