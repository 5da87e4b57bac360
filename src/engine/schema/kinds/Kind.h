#pragma once

// A column kind: how its settings are read, what it lets a column be, the
// SQL type of its values and how it makes a cell. Each kind is one file in
// this folder and one row of the registry (Kinds.cpp). What ties tables and
// columns together (ref, person, same_as, after) the checker and the run
// handle for every kind.

#include "engine/model/ColumnTypes.h"
#include "engine/schema/Schema.h"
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
class TCell;

enum class TTimeKind { None, Date, Timestamp };

class TColumnKind {
public:
    virtual ~TColumnKind() = default;

    // Reads what follows the kind's word (`value`) into the column.
    virtual void Read(const TSchemaReader& reader, const YAML::Node& value,
                      TSchemaColumn& column) const = 0;
    // Whether the column's key `key` (person, pick, same_as, distinct_from)
    // goes with the kind.
    virtual bool Takes(std::string_view /*key*/) const { return false; }
    // Why unique: true cannot hold on the column, if it cannot; asked once
    // the column's links (its ref target, say) are checked.
    virtual std::optional<std::string> UniqueRefusal(const TSchema&, const TSchemaColumn&) const {
        return std::nullopt;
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
    virtual void SqlType(const TSchemaColumn& column, TTableColumn& sql) const = 0;
    // The longest text a value can be, where the column bounds it, in a
    // table of `rows` rows.
    virtual std::optional<TTextBound> TextBound(const TSchemaColumn&,
                                                std::uint64_t /*rows*/) const {
        return std::nullopt;
    }
    // Whether two of its values differ only in trailing spaces.
    virtual bool SpaceTwins(const TSchemaColumn&) const { return false; }
    // Why the column cannot fill its table's `rows` rows, if it cannot; the
    // run refuses it before anything is written.
    virtual std::optional<std::string> RowsRefusal(const TSchemaColumn&,
                                                   std::uint64_t /*rows*/) const {
        return std::nullopt;
    }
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

// One cell being made: its column and row and its draws; the run answers
// what it takes from the other cells and the people.
class TCell {
public:
    TCell(const TSchemaColumn& column, std::uint64_t row, Random random)
        : column_(column), row_(row), random_(random) {}

    const TSchemaColumn& Column() const { return column_; }
    std::uint64_t Row() const { return row_; }
    // The cell's own draws; whether it is null is drawn apart.
    Random& Draws() const { return random_; }

    // Under unique: true, which of the column's values (0 to its space - 1)
    // the row takes.
    virtual std::optional<std::uint64_t> UniqueValue() const = 0;
    // A number of the row that no other row of the column has.
    virtual std::uint64_t RowKey() const = 0;
    // A field column's value, of its row's person or of its parent row's.
    virtual std::string_view PersonValue() const = 0;
    // A ref column's value: the cell of the parent row it picks. False when null.
    virtual bool ParentCell(std::string& out) const = 0;
    // The date or time of anchor `anchor` of the column: its `after`
    // anchors, then its `before` ones. False when null.
    virtual bool AnchorCell(std::size_t anchor, std::string& out) const = 0;
    // The run's as-of day, in days since 1970-01-01.
    virtual std::int64_t AsOfDay() const = 0;

protected:
    ~TCell() = default;

private:
    const TSchemaColumn& column_;
    const std::uint64_t row_;
    mutable Random random_;
};

} // namespace tavrinel::engine
