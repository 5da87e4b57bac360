// date and timestamp: a day, or a second, in a range, or after an earlier
// date of the row or its parent row by at most `within_days`. A date is a
// timestamp counted in days, so the two share everything but their words,
// their units and how they are written.

#include "Draws.h"
#include "Kind.h"
#include "engine/model/Calendar.h"
#include "engine/schema/SchemaReader.h"

namespace tavrinel::engine {

namespace {

class TMomentKind final : public TColumnKind {
public:
    explicit TMomentKind(bool date) : date_(date) {}

    void Read(const TSchemaReader& reader, const YAML::Node& value,
              TSchemaColumn& column) const override {
        reader.RequireMap(value, date_ ? "date" : "timestamp");
        bool from = false, to = false, within = false;
        for (const auto& [key, setting] :
             reader.Entries(value, {"from", "to", "after", "within_days"})) {
            if (key == "from" || key == "to") {
                (key == "from" ? column.low : column.high) = Moment(reader, setting, key);
                (key == "from" ? from : to) = true;
            } else if (key == "after") {
                column.after = reader.Scalar(setting, "after");
                column.afterMark = MarkOf(setting.Mark());
            } else {
                column.within = reader.Whole(setting, "within_days", 0, 3'650'000) *
                                (date_ ? 1 : SecondsPerDay);
                within = true;
            }
        }
        if (!column.after.empty()) {
            if (from || to)
                reader.Fail(value, "give either after and within_days, or from and to");
            if (!within)
                reader.Fail(value, "after needs within_days: how long after, at most");
            return;
        }
        if (within)
            reader.Fail(value, "within_days goes with after");
        if (!from || !to)
            reader.Fail(value, "give from and to, or after and within_days");
        if (column.low > column.high)
            reader.Fail(value, "from is later than to");
    }
    bool Takes(std::string_view key) const override { return key == "same_as"; }
    std::optional<std::string> UniqueRefusal(const TSchema&,
                                             const TSchemaColumn& column) const override {
        if (!column.after.empty())
            return "unique: true takes a date range (from, to), not after";
        return std::nullopt;
    }
    TTimeKind Time(const TSchemaColumn&) const override {
        return date_ ? TTimeKind::Date : TTimeKind::Timestamp;
    }

    void SqlType(const TSchemaColumn&, TTableColumn& sql) const override {
        sql.type = date_ ? TColumnType::Date : TColumnType::Timestamp;
    }
    std::uint64_t UniqueSpace(const TSchemaColumn& column) const override {
        return static_cast<std::uint64_t>(column.high - column.low) + 1;
    }
    bool Cell(const TCell& cell, std::string& out) const override {
        const TSchemaColumn& column = cell.Column();
        std::int64_t at = 0;
        if (column.after.empty()) {
            at = InRange(cell);
        } else {
            std::string earlier;
            if (!cell.EarlierCell(earlier))
                return false;
            const std::int64_t seconds = WrittenSeconds(earlier);
            at = (date_ ? seconds / SecondsPerDay : seconds) +
                 static_cast<std::int64_t>(
                     cell.Draws().Below(static_cast<std::uint64_t>(column.within) + 1));
        }
        if (date_)
            AppendDate(out, at);
        else
            AppendTimestamp(out, at);
        return true;
    }

private:
    // A day, or a second, since 1970-01-01.
    std::int64_t Moment(const TSchemaReader& reader, const YAML::Node& node,
                        const std::string& what) const {
        if (date_)
            return reader.Day(node, what);
        const std::optional<std::int64_t> second = SecondOfText(reader.Scalar(node, what));
        if (!second)
            reader.Fail(node,
                        what + " must be a date (YYYY-MM-DD) or a time (YYYY-MM-DD HH:MM:SS)");
        return *second;
    }

    const bool date_;
};

} // namespace

const TColumnKind& DateKind() {
    static const TMomentKind kind(true);
    return kind;
}

const TColumnKind& TimestampKind() {
    static const TMomentKind kind(false);
    return kind;
}

} // namespace tavrinel::engine
