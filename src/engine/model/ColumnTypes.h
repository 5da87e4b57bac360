#pragma once

// The types of the values a column holds, and a column as a table declares
// it: every output types its columns from these, and a schema's tables add
// their constraints.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrinel::engine {

// age is Integer, birthdate Date (ISO YYYY-MM-DD), everything else Text. A
// schema's tables also hold BigInteger (sequences, whole numbers), Decimal
// ("-12.50"), Timestamp ("YYYY-MM-DD HH:MM:SS") and Uuid columns.
enum class TColumnType { Text, Integer, Date, BigInteger, Decimal, Timestamp, Uuid };

// The longest a column's text can be, as each server counts: in characters
// (MySQL), UTF-16 code units (SQL Server's NVARCHAR) and UTF-8 bytes.
struct TTextBound {
    std::size_t characters = 0;
    std::size_t utf16Units = 0;
    std::size_t bytes = 0;

    // The bound of one UTF-8 text.
    static TTextBound Of(std::string_view utf8) {
        TTextBound bound;
        bound.bytes = utf8.size();
        for (const char c : utf8) {
            const auto byte = static_cast<unsigned char>(c);
            if ((byte & 0xc0) != 0x80)
                ++bound.characters;
            // A character of four bytes is two UTF-16 units.
            bound.utf16Units += (byte & 0xc0) != 0x80 ? 1 : 0;
            bound.utf16Units += byte >= 0xf0 ? 1 : 0;
        }
        return bound;
    }
    // Whichever is longer, by each count.
    TTextBound Widest(const TTextBound& other) const {
        return {std::max(characters, other.characters), std::max(utf16Units, other.utf16Units),
                std::max(bytes, other.bytes)};
    }
    // Both one after the other.
    TTextBound operator+(const TTextBound& other) const {
        return {characters + other.characters, utf16Units + other.utf16Units, bytes + other.bytes};
    }
};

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
    // Text: its longest value, where the schema bounds it; and whether two
    // of its values differ only in trailing spaces.
    std::optional<TTextBound> textBound;
    bool spaceTwins = false;
    // Where a schema declared the column ("shop.yaml:12:7"), for messages;
    // empty for a people table.
    std::string declaredAt;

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
