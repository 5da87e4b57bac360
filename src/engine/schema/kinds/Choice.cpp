// choice: one of a list of values, each as likely or weighted.

#include "Draws.h"
#include "Kind.h"
#include "engine/schema/SchemaReader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tavrinel::engine {

namespace {

class TChoiceKind final : public TColumnKind {
public:
    void Read(const TSchemaReader& reader, const YAML::Node& value,
              TSchemaColumn& column) const override {
        std::vector<double> weights;
        if (value.IsSequence()) {
            for (const auto& item : value) {
                column.choices.push_back(reader.Scalar(item, "a choice"));
                weights.push_back(1);
            }
        } else if (value.IsMap()) {
            for (const auto& entry : value) {
                column.choices.push_back(reader.Scalar(entry.first, "a choice"));
                const std::string text = reader.Scalar(entry.second, "a weight");
                char* end = nullptr;
                const double weight = std::strtod(text.c_str(), &end);
                if (text.empty() || *end != '\0' || !(weight >= 0) || !std::isfinite(weight))
                    reader.Fail(entry.second, "a weight must be a number, 0 or more");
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
        if (!(total > 0))
            reader.Fail(value, "the weights add up to 0");
        double running = 0;
        for (const double weight : weights) {
            running += weight;
            column.cumulative.push_back(running / total);
        }
        column.cumulative.back() = 1;
    }

    void SqlType(const TSchemaColumn&, TTableColumn& sql) const override {
        sql.type = TColumnType::Text;
    }
    std::uint64_t UniqueSpace(const TSchemaColumn& column) const override {
        return column.choices.size();
    }
    bool Cell(const TCell& cell, std::string& out) const override {
        out += cell.Column().choices[Index(cell)];
        return true;
    }

private:
    static std::size_t Index(const TCell& cell) {
        if (const std::optional<std::uint64_t> value = cell.UniqueValue())
            return static_cast<std::size_t>(*value);
        const std::vector<double>& cumulative = cell.Column().cumulative;
        const auto found =
            std::upper_bound(cumulative.begin(), cumulative.end(), Unit(cell.Draws()));
        return std::min<std::size_t>(static_cast<std::size_t>(found - cumulative.begin()),
                                     cumulative.size() - 1);
    }
};

} // namespace

const TColumnKind& ChoiceKind() {
    static const TChoiceKind kind;
    return kind;
}

} // namespace tavrinel::engine
