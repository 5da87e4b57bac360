// integer and decimal: numbers in a range, drawn from a distribution. A
// decimal is a whole number of units of 10^-scale; an integer is one of
// scale 0, so the two share everything but their words and SQL types.

#include "Draws.h"
#include "Kind.h"
#include "engine/schema/SchemaReader.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace tavrinel::engine {

namespace {

// Maps each accepted distribution word to its enum; Read looks a column's word up here.
const std::map<std::string, TDistribution> Distributions = {{"uniform", TDistribution::Uniform},
                                                            {"normal", TDistribution::Normal},
                                                            {"lognormal", TDistribution::Lognormal},
                                                            {"zipf", TDistribution::Zipf}};

// "12.5" at scale 2 as 1250; nothing when it has more digits after the point.
std::optional<std::int64_t> ScaledOf(const std::string& text, int scale) {
    // Splits at the point. For example, "12.5" at scale 2 gives digits "12" and fraction "5".
    // Without a point, the fraction is empty.
    const std::size_t point = text.find('.');
    std::string digits = text.substr(0, point);
    std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
    // Refuses too many fraction digits, and refuses a point with nothing after it, such as "7.".
    // At scale 0, any point followed by digits is refused.
    if (fraction.size() > static_cast<std::size_t>(scale) ||
        (point != std::string::npos && fraction.empty()))
        return std::nullopt;
    for (const char c : fraction)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    // Pads the fraction to exactly `scale` digits, so "5" becomes "50" and the joined text is the
    // value in units of 10^-scale: "1250".
    fraction.append(static_cast<std::size_t>(scale) - fraction.size(), '0');
    // A missing whole part, as in ".5" or "-.5", becomes "0" or "-0". The whole part's digits are
    // left for WholeOf to judge.
    if (digits == "-" || digits.empty())
        digits += "0";
    return WholeOf(digits + fraction);
}

// Writes a whole number of units as a decimal. For example, 1250 at scale 2 gives "12.50", and -5
// gives "-0.05".
void AppendScaled(std::string& out, std::int64_t value, int scale) {
    if (scale == 0)
        return AppendWhole(out, value);
    if (value < 0)
        out += '-';
    // The magnitude is negated in unsigned arithmetic, so the lowest int64 value does not
    // overflow.
    const std::uint64_t magnitude =
        value < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(value) : std::uint64_t(value);
    std::uint64_t unit = 1;
    for (int i = 0; i < scale; ++i)
        unit *= 10;
    AppendPadded(out, magnitude / unit, 1);
    out += '.';
    AppendPadded(out, magnitude % unit, scale);
}

class TNumberKind final : public TColumnKind {
public:
    explicit TNumberKind(bool decimal) : decimal_(decimal) {}

    void Read(const TSchemaReader& reader, const YAML::Node& value,
              TSchemaColumn& column) const override {
        reader.RequireMap(value, decimal_ ? "decimal" : "integer");
        // Scale is settled before the loop, so min and max are scaled by it even when they come
        // before `scale` in the map; the loop itself has no branch for `scale`.
        column.scale = decimal_ ? 2 : 0;
        if (decimal_ && value["scale"])
            column.scale = static_cast<int>(reader.Whole(value["scale"], "scale", 0, 9));
        bool low = false, high = false;
        for (const auto& [key, setting] : reader.Entries(
                 value, decimal_ ? std::vector<std::string>{"min", "max", "scale", "distribution"}
                                 : std::vector<std::string>{"min", "max", "distribution"})) {
            if (key == "min" || key == "max") {
                const std::optional<std::int64_t> scaled =
                    ScaledOf(reader.Scalar(setting, key), column.scale);
                // Bounds are kept within 10^18, so high - low fits in int64 for UniqueSpace and
                // for the draws.
                constexpr std::int64_t Limit = 1'000'000'000'000'000'000;
                if (!scaled || *scaled < -Limit || *scaled > Limit)
                    reader.Fail(setting,
                                key + " must be a number" +
                                    (decimal_ ? " with at most " + std::to_string(column.scale) +
                                                    " digits after the point"
                                              : std::string(" (a whole one)")) +
                                    ", within 18 digits");
                (key == "min" ? column.low : column.high) = *scaled;
                (key == "min" ? low : high) = true;
            } else if (key == "distribution") {
                const std::string word = reader.Scalar(setting, "distribution");
                const auto found = Distributions.find(word);
                if (found == Distributions.end())
                    reader.Fail(setting,
                                "distribution \"" + word +
                                    "\" is unknown; accepted: uniform, normal, lognormal, zipf");
                column.distribution = found->second;
            }
        }
        // Both bounds are required. min equal to max is allowed and gives a single value.
        if (!low || !high)
            reader.Fail(value, "give both min and max");
        if (column.low > column.high)
            reader.Fail(value, "min is greater than max");
    }
    std::optional<std::string> UniqueRefusal(const TSchema&,
                                             const TSchemaColumn& column) const override {
        // A non-uniform distribution is refused under unique: true; only uniform is accepted.
        if (column.distribution != TDistribution::Uniform)
            return "unique: true takes a uniform distribution";
        return std::nullopt;
    }

    void SqlType(const TSchemaColumn& column, TTableColumn& sql) const override {
        if (!decimal_) {
            sql.type = TColumnType::BigInteger;
            return;
        }
        sql.type = TColumnType::Decimal;
        sql.scale = column.scale;
        // Bounds are at most 10^18 in magnitude, so std::abs cannot overflow here.
        const std::int64_t widest = std::max(std::abs(column.low), std::abs(column.high));
        // Precision is the digit count of the larger magnitude, but at least scale + 1. For
        // example, 5 to 1250 at scale 2 gives max(3, 4) = 4, so 12.50 fits; 5 to 50 gives 3, so
        // 0.50 keeps a digit before the point.
        sql.precision = std::max(column.scale + 1, int(std::to_string(widest).size()));
    }
    std::uint64_t UniqueSpace(const TSchemaColumn& column) const override {
        // Counts values in units. For example, min 1.00 and max 2.00 at scale 2 are 100 and 200,
        // giving 101 values.
        return static_cast<std::uint64_t>(column.high - column.low) + 1;
    }
    bool Cell(const TCell& cell, std::string& out) const override {
        // The whole number of units that InRange gives is written at the column's scale; the cell
        // is never null.
        AppendScaled(out, InRange(cell), cell.Column().scale);
        return true;
    }

private:
    const bool decimal_;
};

} // namespace

// Integer and decimal are two static instances that differ only in decimal_.
const TColumnKind& IntegerKind() {
    static const TNumberKind kind(false);
    return kind;
}

const TColumnKind& DecimalKind() {
    static const TNumberKind kind(true);
    return kind;
}

} // namespace tavrinel::engine
