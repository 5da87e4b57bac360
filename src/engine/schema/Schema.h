#pragma once

// A schema: several related tables, each a count of rows whose columns are
// person fields or values of their own, and references between them. Read
// from a YAML file by ReadSchemaFile (SchemaFile.h), made by TSchemaRows.

#include "engine/model/Errors.h"
#include "engine/model/Fields.h"
#include "engine/model/Plan.h"

#include <QDate>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tavrinel::engine {

// Where in the file something was written, 1-based; 0 when not from a file.
struct TSchemaMark {
    int line = 0;
    int column = 0;
};

// What a column's values are: a sequence, a person's field, a reference …
// Each kind is a file in kinds/, named in the registry (kinds/Kinds.cpp).
class TColumnKind;

enum class TDistribution { Uniform, Normal, Lognormal, Zipf };

// A piece of a pattern: text as it is, the row's sequence number padded to a
// width, or random digits or capital letters.
struct TPatternPiece {
    enum class TKind { Text, Sequence, Digits, Letters } kind = TKind::Text;
    std::string text;
    // Sequence: the least number of digits, padded with zeros; else how many.
    int width = 0;
};

// A date or time that another follows or precedes: COLUMN of the row, or
// PREFIX.COLUMN of a parent row, PREFIX naming a ref column of the table (or,
// with same_as, the table of that ref's rows).
struct TMomentAnchor {
    std::string prefix;
    std::string column;
    TSchemaMark mark;

    // As the file wrote it.
    std::string Written() const { return prefix.empty() ? column : prefix + "." + column; }
};

struct TSchemaColumn {
    std::string name;
    TSchemaMark mark;
    // One of the registry's kinds, which reads the settings below that are its own.
    const TColumnKind* kind = nullptr;

    // Field: the field, from the row's own person or, with `person`, from
    // the person of the parent row that ref column of this table points to.
    TField field = TField::Name;
    std::string person;

    // Sequence: start + step * row.
    std::int64_t start = 1;
    std::int64_t step = 1;

    // Integer and Decimal in units of 10^-scale, Date in days since
    // 1970-01-01, Timestamp in seconds since then: the range, both ends in.
    // A date placed by anchors takes `low` and `high` as bounds only where
    // the file gave them (from, to).
    std::int64_t low = 0;
    std::int64_t high = 0;
    bool hasLow = false;
    bool hasHigh = false;
    int scale = 0;
    TDistribution distribution = TDistribution::Uniform;
    // Date and Timestamp: on or after the latest of the `after` anchors and
    // on or before the earliest of the `before` ones, by at most `within`
    // (in the column's unit) from the anchors' side, and without `to` never
    // after the run's as-of day.
    std::vector<TMomentAnchor> after;
    std::vector<TMomentAnchor> before;
    std::optional<std::int64_t> within;

    // Choice: the values and their running weights, ending at 1.
    std::vector<std::string> choices;
    std::vector<double> cumulative;

    std::vector<TPatternPiece> pattern;

    // Ref: the column of another table, and how parent rows are picked.
    std::string refTable;
    std::string refColumn;
    bool zipf = false;
    // A ref column of this table whose parent row this column shares.
    std::string sameAs;
    // A ref column of this table whose parent row this column never picks.
    std::string distinctFrom;

    double nullRatio = 0;
    bool unique = false;
    bool key = false;

    // Whether the date is placed by anchors rather than drawn from a range.
    bool Anchored() const { return !after.empty() || !before.empty(); }

    // Where the kind and the keys that tie columns together were written.
    TSchemaMark kindMark, personMark, sameAsMark, distinctFromMark, uniqueMark, keyMark;
};

// The most rows a table may have, with --count-scale too.
inline constexpr std::uint64_t MostRows = 4'600'000'000'000'000'000;

struct TSchemaTable {
    std::string name;
    TSchemaMark mark;
    std::uint64_t count = 1;
    TSchemaMark countMark;
    // Whose fields the rows carry; the as-of date is the run's.
    TPeopleFilter people;
    TSchemaMark peopleMark;
    std::vector<TSchemaColumn> columns;
};

struct TSchema {
    // The file as named, for messages.
    std::string path;
    std::optional<std::uint64_t> seed;
    std::optional<QDate> asOf;
    std::vector<TSchemaTable> tables;
    // Each table's place in `tables`, by name; IndexTables fills it.
    std::unordered_map<std::string, std::size_t> tableIndex;
};

void IndexTables(TSchema& schema);

const TSchemaTable* FindTable(const TSchema& schema, const std::string& name);
const TSchemaColumn* FindColumn(const TSchemaTable& table, const std::string& name);
// Whether the column takes its values from a row of another table.
bool IsRef(const TSchemaColumn& column);
// The column whose values a ref column takes in the end, through refs to refs.
const TSchemaColumn& ValueColumn(const TSchema& schema, const TSchemaColumn& column);
// The ref column of `table` whose parent row `anchor` is on; null for the row itself.
const TSchemaColumn* AnchorRef(const TSchemaTable& table, const TSchemaColumn& column,
                               const TMomentAnchor& anchor);
// Tables in the file's order, each moved after the tables it refers to
// (Kahn's order, the earliest table in the file first): the order of the
// run's output. A checked schema has no cycles.
std::vector<const TSchemaTable*> ParentsFirst(const TSchema& schema);
// Whether the values are dates or times, which `after` can follow.
bool IsDateLike(const TSchemaColumn& column);
bool IsTimeLike(const TSchemaColumn& column);

// "FILE:LINE:COLUMN: message", control characters spelt out; "FILE:LINE:COLUMN".
std::string SchemaMessage(const std::string& path, TSchemaMark mark, const std::string& message);
std::string SchemaPlace(const std::string& path, TSchemaMark mark);

} // namespace tavrinel::engine
