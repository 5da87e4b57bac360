#pragma once

// A column kind: how its settings are read, what it lets a column be, the
// SQL type of its values and how it makes a cell. Each kind is one file in
// this folder and one row of the registry (Kinds.cpp). What ties tables and
// columns together (ref, person, same_as, after) the checker and the run
// handle for every kind.

#include "engine/model/ColumnTypes.h"
#include "engine/schema/Schema.h"
#include "engine/schema/SchemaRun.h"
#include "generation/Random.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace YAML {
class Node;
}

namespace tavrinel::engine {

class TSchemaReader;
class TSchemaCheck;
class TCell;

enum class TTimeKind { None, Date, Timestamp };

class TColumnKind {
public:
    virtual ~TColumnKind() = default;

    // Reads what follows the kind's word (`value`) into the column.
    virtual void Read(const TSchemaReader& reader, const YAML::Node& value,
                      TSchemaColumn& column) const = 0;
    // Whether the column's key `key` (person, pick or same_as) goes with the kind.
    virtual bool Takes(std::string_view /*key*/) const { return false; }
    // Refuses unique: true where the kind cannot keep its values apart.
    virtual void CheckUnique(const TSchemaCheck&, const TSchemaTable&, const TSchemaColumn&) const {
    }
    // Whether every row has a value of its own without unique: true, so
    // that the column can be its table's key.
    virtual bool Distinct(const TSchemaColumn&) const { return false; }
    // Whether the values are dates or timestamps, which `after` can follow.
    virtual TTimeKind Time(const TSchemaColumn&) const { return TTimeKind::None; }
    // The person field the column shows, for the run's people.
    virtual std::optional<TField> PersonField(const TSchemaColumn&) const { return std::nullopt; }
    // Whether the values are the cells of a row of another table (refTable).
    virtual bool Refers() const { return false; }

    // The type (and precision and scale) of the values in SQL.
    virtual void SqlType(const TSchemaColumn& column, TSqlColumn& sql) const = 0;
    // Refuses, before anything is written, a column that cannot fill its
    // table's `rows` rows; `name` is TABLE.COLUMN.
    virtual void CheckRows(const TSchemaColumn&, std::uint64_t /*rows*/,
                           const std::string& /*name*/) const {}
    // How many different values the column can take under unique: true,
    // which the run deals out in a keyed order; 0 when its values are kept
    // apart otherwise.
    virtual std::uint64_t UniqueSpace(const TSchemaColumn&) const { return 0; }
    // Appends the cell's value; false, appending nothing, for null.
    virtual bool Cell(const TCell& cell, std::string& out) const = 0;
};

// The kinds, one row each, in the order messages list the column's keys.
struct TKindEntry {
    const char* word;
    const TColumnKind& kind;
};
const std::vector<TKindEntry>& ColumnKinds();
const TColumnKind* KindNamed(std::string_view word);

// One cell being made: its column and row, its draws, and the cells and
// people the run links it to. The run makes one for each cell.
class TCell {
public:
    TCell(const TSchemaRun::TTable& table, std::size_t column, std::uint64_t row,
          TRowScratch& scratch, Random random)
        : table_(table), column_(column), row_(row), scratch_(scratch), random_(random) {}

    const TSchemaColumn& Column() const;
    std::uint64_t Row() const { return row_; }
    // The cell's own draws; whether it is null is drawn apart.
    Random& Draws() const { return random_; }
    // Under unique: true, which of the column's values (0 to its space - 1)
    // the row takes.
    std::optional<std::uint64_t> UniqueValue() const;
    // A number of the row that no other row of the column has.
    std::uint64_t RowKey() const;
    // A field column's value, of its row's person or of its parent row's.
    std::string_view PersonValue() const;
    // A ref column's value: the cell of the parent row it picks. False when null.
    bool ParentCell(std::string& out) const;
    // The date or time that an `after` column's value follows. False when null.
    bool EarlierCell(std::string& out) const;

private:
    const TSchemaRun::TTable& table_;
    const std::size_t column_;
    const std::uint64_t row_;
    TRowScratch& scratch_;
    mutable Random random_;
};

} // namespace tavrinel::engine
