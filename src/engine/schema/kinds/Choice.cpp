// choice: one of a list of values, each as likely or weighted.

#include "Draws.h"
#include "Kind.h"
#include "engine/model/Words.h"
#include "engine/schema/SchemaReader.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string_view>

namespace tavrinel::engine {

namespace {

// Read fills column.choices and a parallel cumulative table, and Cell maps each cell to one choice
// through that table.
class TChoiceKind final : public TColumnKind {
public:
    void Read(const TSchemaReader& reader, const YAML::Node& value,
              TSchemaColumn& column) const override {
        // Weights run parallel to column.choices; a plain list gives every value weight 1.
        std::vector<double> weights;
        if (value.IsSequence()) {
            for (const auto& item : value) {
                column.choices.push_back(reader.Scalar(item, "a choice"));
                weights.push_back(1);
            }
        } else if (value.IsMap()) {
            for (const auto& entry : value) {
                column.choices.push_back(reader.Scalar(entry.first, "a choice"));
                const double weight =
                    PlainDecimalOf(reader.Scalar(entry.second, "a weight")).value_or(-1);
                if (!(weight >= 0))
                    reader.Fail(
                        entry.second,
                        "a weight must be a number, 0 or more, written plainly (such as 2.5)");
                weights.push_back(weight);
            }
        } else {
            reader.Fail(value, "choice must be a list of values, or values with their weights");
        }
        double total = 0;
        for (const double weight : weights)
            total += weight;
        if (column.choices.empty())
            reader.Fail(value, "choice is empty: give at least one value");
        // Zero or NaN totals fail: all weights 0 leaves nothing to share out.
        if (!(total > 0))
            reader.Fail(value, "the weights add up to 0");
        if (!std::isfinite(total))
            reader.Fail(value, "the weights add up to more than a double can hold; make them "
                               "smaller");
        // Each entry is the running share of the total: weights 1 and 3 give 0.25 and 1.0. A
        // weight of 0 repeats the entry before it, so a weighted draw never picks that choice.
        double running = 0;
        for (const double weight : weights) {
            running += weight;
            column.cumulative.push_back(running / total);
        }
        // Rounding can leave the last sum just under 1; setting it to 1 keeps every draw in [0, 1)
        // below the last entry.
        column.cumulative.back() = 1;
    }

    std::optional<std::string> UniqueRefusal(const TSchema&,
                                             const TSchemaColumn& column) const override {
        // The views point into column.choices, which outlives the set; a failed insert marks a
        // repeat.
        std::set<std::string_view> seen;
        for (const std::string& choice : column.choices)
            if (!seen.insert(choice).second)
                return "unique: true takes distinct choices, but \"" + choice + "\" is given twice";
        return std::nullopt;
    }

    void SqlType(const TSchemaColumn&, TTableColumn& sql) const override {
        sql.type = TColumnType::Text;
    }
    // The bound depends only on the listed choices, taking the widest of them.
    std::optional<TTextBound> TextBound(const TSchemaColumn& column, std::uint64_t) const override {
        TTextBound widest;
        for (const std::string& choice : column.choices)
            widest = widest.Widest(TTextBound::Of(choice));
        return widest;
    }
    // True when two different choices differ only by trailing spaces, such as "a" and "a  "; exact
    // repeats are skipped so they do not count.
    bool SpaceTwins(const TSchemaColumn& column) const override {
        std::set<std::string_view> trimmed;
        std::set<std::string_view> distinct;
        for (const std::string& choice : column.choices) {
            if (!distinct.insert(choice).second)
                continue;
            std::string_view kept = choice;
            while (kept.ends_with(' '))
                kept.remove_suffix(1);
            if (!trimmed.insert(kept).second)
                return true;
        }
        return false;
    }
    // Under unique: true each cell takes a distinct index, so there are as many values as listed
    // choices.
    std::uint64_t UniqueSpace(const TSchemaColumn& column) const override {
        return column.choices.size();
    }
    bool Cell(const TCell& cell, std::string& out) const override {
        out += cell.Column().choices[Index(cell)];
        return true;
    }

private:
    // A dealt-out unique value is the index itself; otherwise upper_bound finds the first entry
    // above a unit draw: with 0.25, 1.0 and a draw of 0.6 it stops at 1.0, index 1.
    static std::size_t Index(const TCell& cell) {
        if (const std::optional<std::uint64_t> value = cell.UniqueValue())
            return static_cast<std::size_t>(*value);
        const std::vector<double>& cumulative = cell.Column().cumulative;
        const auto found =
            std::upper_bound(cumulative.begin(), cumulative.end(), Unit(cell.Draws()));
        // The min keeps the index inside the list should no entry exceed the draw.
        return std::min<std::size_t>(static_cast<std::size_t>(found - cumulative.begin()),
                                     cumulative.size() - 1);
    }
};

} // namespace

// One shared instance, built on first use.
const TColumnKind& ChoiceKind() {
    static const TChoiceKind kind;
    return kind;
}

} // namespace tavrinel::engine
