// date and timestamp: a day, or a second, in a range (from, to), or placed
// by anchors: on or after the latest of the `after` dates of the row or its
// parent rows, on or before the earliest of the `before` ones, at most
// `within_days` from the anchors' side, and never after the run's as-of day
// unless `to` says how late. A date is a timestamp counted in days, so the
// two share everything but their words, their units and how they are written.

#include "Draws.h"
#include "Kind.h"
#include "engine/model/Calendar.h"
#include "engine/schema/SchemaReader.h"

#include <algorithm>

namespace tavrinel::engine {

namespace {

class TMomentKind final : public TColumnKind {
public:
    explicit TMomentKind(bool date) : date_(date) {}

    void Read(const TSchemaReader& reader, const YAML::Node& value,
              TSchemaColumn& column) const override {
        reader.RequireMap(value, date_ ? "date" : "timestamp");
        for (const auto& [key, setting] :
             reader.Entries(value, {"from", "to", "after", "before", "within_days"})) {
            if (key == "from") {
                column.low = Moment(reader, setting, key);
                column.hasLow = true;
            } else if (key == "to") {
                column.high = Moment(reader, setting, key);
                column.hasHigh = true;
            } else if (key == "after" || key == "before") {
                (key == "after" ? column.after : column.before) = Anchors(reader, setting, key);
            } else {
                column.within = reader.Whole(setting, "within_days", 0, 3'650'000) *
                                (date_ ? 1 : SecondsPerDay);
            }
        }
        if (column.hasLow && column.hasHigh && column.low > column.high)
            reader.Fail(value, "from is later than to");
        if (!column.Anchored()) {
            if (column.within)
                reader.Fail(value, "within_days goes with after or before");
            if (!column.hasLow || !column.hasHigh)
                reader.Fail(value, "give from and to, or after (or before) naming a date");
            return;
        }
        if (column.after.empty() && !column.hasLow && !column.within)
            reader.Fail(value, "before needs within_days or from: how long before, at most");
    }
    bool Takes(std::string_view key) const override { return key == "same_as"; }
    std::optional<std::string> UniqueRefusal(const TSchema&,
                                             const TSchemaColumn& column) const override {
        if (column.Anchored())
            return "unique: true takes a date range (from, to), not after or before";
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
        if (!column.Anchored()) {
            at = InRange(cell);
        } else if (!Placed(cell, at)) {
            return false;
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

    // COLUMN or PREFIX.COLUMN, or a list of them.
    static std::vector<TMomentAnchor> Anchors(const TSchemaReader& reader, const YAML::Node& node,
                                              const std::string& key) {
        std::vector<TMomentAnchor> anchors;
        const auto add = [&](const YAML::Node& item) {
            const std::string written = reader.Scalar(item, key);
            const std::size_t dot = written.find('.');
            TMomentAnchor anchor;
            if (dot != std::string::npos) {
                anchor.prefix = written.substr(0, dot);
                anchor.column = written.substr(dot + 1);
            } else {
                anchor.column = written;
            }
            if (anchor.column.empty() || (dot != std::string::npos && anchor.prefix.empty()))
                reader.Fail(item, key + " names COLUMN, REF.COLUMN or a list of them");
            anchor.mark = MarkOf(item.Mark());
            anchors.push_back(std::move(anchor));
        };
        if (node.IsSequence()) {
            for (const auto& item : node)
                add(item);
            if (anchors.empty())
                reader.Fail(node, key + " is empty: name at least one date");
        } else {
            add(node);
        }
        return anchors;
    }

    // An anchor's text in the column's unit: a date as its first second, or
    // with `end`, its last, when the column holds timestamps.
    std::int64_t Unit(const std::string& written, bool end) const {
        const std::int64_t seconds = WrittenSeconds(written);
        if (date_)
            return seconds / SecondsPerDay;
        return end && written.size() < 19 ? seconds + SecondsPerDay - 1 : seconds;
    }

    // The moment between the anchors; false when an after anchor is null. A
    // null before anchor bounds nothing. An empty window gives its lower end,
    // so a date never comes before what it follows; without one, the before
    // date, so that it never comes after what it precedes.
    bool Placed(const TCell& cell, std::int64_t& at) const {
        const TSchemaColumn& column = cell.Column();
        std::string written;
        std::optional<std::int64_t> low;
        if (column.hasLow)
            low = column.low;
        for (std::size_t i = 0; i < column.after.size(); ++i) {
            written.clear();
            if (!cell.AnchorCell(i, written))
                return false;
            low = std::max(low.value_or(INT64_MIN), Unit(written, false));
        }
        const std::int64_t asOf = cell.AsOfDay();
        std::int64_t high = column.hasHigh ? column.high
                            : date_        ? asOf
                                           : asOf * SecondsPerDay + SecondsPerDay - 1;
        bool precedes = false;
        for (std::size_t i = 0; i < column.before.size(); ++i) {
            written.clear();
            if (cell.AnchorCell(column.after.size() + i, written) && Unit(written, true) < high) {
                high = Unit(written, true);
                precedes = true;
            }
        }
        if (column.within) {
            if (!column.after.empty())
                high = std::min(high, *low + *column.within);
            else
                low = std::max(low.value_or(INT64_MIN), high - *column.within);
        }
        at = precedes && column.after.empty() ? std::min(*low, high) : *low;
        if (high > at)
            at += static_cast<std::int64_t>(
                cell.Draws().Below(static_cast<std::uint64_t>(high - at) + 1));
        return true;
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
