// date and timestamp: a day, or a second, in a range, or after an earlier
// date of the row or its parent row by at most `within_days`. A date is a
// timestamp counted in days, so the two share everything but their words,
// their units and how they are written.

#include "Draws.h"
#include "Kind.h"
#include "engine/schema/SchemaReader.h"

#include <charconv>

namespace tavrinel::engine {

namespace {

constexpr std::int64_t SecondsPerDay = 86400;

// "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" or with a T between.
std::optional<std::int64_t> SecondOf(const std::string& text) {
    const std::optional<std::int64_t> day = DayOf(text.substr(0, 10));
    if (!day)
        return std::nullopt;
    if (text.size() == 10)
        return *day * SecondsPerDay;
    if (text.size() != 19 || (text[10] != ' ' && text[10] != 'T') || text[13] != ':' ||
        text[16] != ':')
        return std::nullopt;
    const auto part = [&](std::size_t at, int limit) -> std::optional<std::int64_t> {
        const std::optional<std::int64_t> value = WholeOf(text.substr(at, 2));
        if (!value || *value < 0 || *value > limit)
            return std::nullopt;
        return value;
    };
    const auto hours = part(11, 23), minutes = part(14, 59), seconds = part(17, 59);
    if (!hours || !minutes || !seconds)
        return std::nullopt;
    return *day * SecondsPerDay + *hours * 3600 + *minutes * 60 + *seconds;
}

// Days since 1970-01-01 and back (the proleptic Gregorian calendar).
void AppendDate(std::string& out, std::int64_t days) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shifted = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * shifted + 2) / 5 + 1;
    const std::int64_t month = shifted < 10 ? shifted + 3 : shifted - 9;
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    AppendPadded(out, static_cast<std::uint64_t>(year), 4);
    out += '-';
    AppendPadded(out, static_cast<std::uint64_t>(month), 2);
    out += '-';
    AppendPadded(out, static_cast<std::uint64_t>(day), 2);
}

std::int64_t DaysOf(std::int64_t year, std::int64_t month, std::int64_t day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void AppendTimestamp(std::string& out, std::int64_t seconds) {
    std::int64_t days = seconds / SecondsPerDay;
    std::int64_t inDay = seconds % SecondsPerDay;
    if (inDay < 0) {
        inDay += SecondsPerDay;
        --days;
    }
    AppendDate(out, days);
    out += ' ';
    AppendPadded(out, static_cast<std::uint64_t>(inDay / 3600), 2);
    out += ':';
    AppendPadded(out, static_cast<std::uint64_t>(inDay / 60 % 60), 2);
    out += ':';
    AppendPadded(out, static_cast<std::uint64_t>(inDay % 60), 2);
}

std::int64_t Digits(std::string_view text, std::size_t at, std::size_t count) {
    std::int64_t value = 0;
    std::from_chars(text.data() + at, text.data() + at + count, value);
    return value;
}

// A date ("YYYY-MM-DD") or timestamp as written above, in seconds.
std::int64_t SecondsOfText(std::string_view text) {
    std::int64_t seconds =
        DaysOf(Digits(text, 0, 4), Digits(text, 5, 2), Digits(text, 8, 2)) * SecondsPerDay;
    if (text.size() >= 19)
        seconds += Digits(text, 11, 2) * 3600 + Digits(text, 14, 2) * 60 + Digits(text, 17, 2);
    return seconds;
}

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
            const std::int64_t seconds = SecondsOfText(earlier);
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
        const std::optional<std::int64_t> second = SecondOf(reader.Scalar(node, what));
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
