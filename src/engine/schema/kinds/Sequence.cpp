// sequence: start + step * row, the same for every run.

#include "Draws.h"
#include "Kind.h"
#include "engine/schema/SchemaReader.h"

#include <climits>

namespace tavrinel::engine {

namespace {

class TSequenceKind final : public TColumnKind {
public:
    void Read(const TSchemaReader& reader, const YAML::Node& value,
              TSchemaColumn& column) const override {
        // A bare `sequence` with no settings leaves start and step as the column already has them.
        if (value.IsNull())
            return;
        reader.RequireMap(value, "sequence");
        for (const auto& [key, setting] : reader.Entries(value, {"start", "step"})) {
            // start is limited to half the int64 range, and step to 1 through 10^9, so values only
            // rise.
            if (key == "start")
                column.start = reader.Whole(setting, "start", INT64_MIN / 2, INT64_MAX / 2);
            else
                column.step = reader.Whole(setting, "step", 1, 1'000'000'000);
        }
    }
    // With a positive step, start + step * row differs for every row.
    bool Distinct(const TSchemaColumn&) const override { return true; }

    void SqlType(const TSchemaColumn&, TTableColumn& sql) const override {
        sql.type = TColumnType::BigInteger;
    }
    std::optional<std::string> RowsRefusal(const TSchemaColumn& column,
                                           std::uint64_t rows) const override {
        // The test is done in long double so it cannot overflow itself. It checks start + step *
        // rows, one step past the last row's value. For example, step 10^9 over 10^10 rows reaches
        // 10^19 and is refused.
        const auto last = static_cast<long double>(column.start) +
                          static_cast<long double>(column.step) * static_cast<long double>(rows);
        if (last > static_cast<long double>(INT64_MAX))
            return "the sequence runs past 9223372036854775807 in " + std::to_string(rows) +
                   " rows";
        return std::nullopt;
    }
    bool Cell(const TCell& cell, std::string& out) const override {
        const TSchemaColumn& column = cell.Column();
        // Row 0 gets start. For example, start 100 and step 5 give 115 at row 3.
        AppendWhole(out, column.start + column.step * static_cast<std::int64_t>(cell.Row()));
        return true;
    }
};

} // namespace

const TColumnKind& SequenceKind() {
    static const TSequenceKind kind;
    return kind;
}

} // namespace tavrinel::engine
