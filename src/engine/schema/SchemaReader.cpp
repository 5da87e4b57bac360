/*
 * Implements the helpers that read a YAML node as one kind of value. Each takes the node and a
 * phrase naming it for messages, and on any mistake Fail throws a TSchemaError placed at that
 * node's line and column. MarkOf turns yaml-cpp's 0-based marks into the 1-based ones every
 * message uses.
 */
#include "SchemaReader.h"

#include "engine/model/Calendar.h"
#include "engine/model/Words.h"

#include <cctype>
#include <charconv>
#include <set>

namespace tavrinel::engine {

TSchemaMark MarkOf(const YAML::Mark& mark) {
    return {mark.line + 1, mark.column + 1};
}

std::optional<std::int64_t> WholeOf(std::string text) {
    // An underscore is dropped only between two digits: 1_000_000 becomes 1000000, while 1__0, _1
    // and 1_ keep theirs and then fail to parse; after an erase the index lands on the following
    // digit.
    for (std::size_t at = 1; at + 1 < text.size(); ++at)
        if (text[at] == '_' && std::isdigit(static_cast<unsigned char>(text[at - 1])) &&
            std::isdigit(static_cast<unsigned char>(text[at + 1])))
            text.erase(at, 1);
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars refuses a leading +, a value outside int64 and text it cannot start on, and stop
    // != end refuses trailing text such as the x in 0x10.
    if (error != std::errc() || stop != end || text.empty())
        return std::nullopt;
    return value;
}

void TSchemaReader::Fail(const YAML::Node& node, const std::string& message) const {
    throw TSchemaError(SchemaMessage(path_, MarkOf(node.Mark()), message));
}

void TSchemaReader::RequireMap(const YAML::Node& node, const std::string& what) const {
    if (!node.IsMap())
        Fail(node, what + " must be a mapping of keys to values");
}

std::string TSchemaReader::Scalar(const YAML::Node& node, const std::string& what) const {
    // A plain null is read as no value; the key null: is that word.
    if (node.IsNull() && what == "a key")
        return "null";
    // Any other null, sequence or mapping is refused where a single value is wanted.
    if (!node.IsScalar())
        Fail(node, what + " must be a single value");
    return node.Scalar();
}

TSchemaReader::TEntries TSchemaReader::Entries(const YAML::Node& map,
                                               const std::vector<std::string>& known) const {
    TEntries entries;
    std::set<std::string> seen;
    for (const auto& entry : map) {
        const std::string key = Scalar(entry.first, "a key");
        bool isKnown = false;
        std::string accepted;
        // The accepted list is built for the message while the key is looked for.
        for (const std::string& word : known) {
            isKnown = isKnown || key == word;
            accepted += (accepted.empty() ? "" : ", ") + word;
        }
        if (!isKnown) {
            const std::string closest = ClosestWord(key, known);
            Fail(entry.first, "unknown key \"" + key + "\"; " +
                                  (closest.empty() ? "" : "did you mean " + closest + "? ") +
                                  "accepted here: " + accepted);
        }
        // A key can appear twice as text only here, after Scalar has read it, so both repeats and
        // keys that read alike are refused.
        if (!seen.insert(key).second)
            Fail(entry.first, "\"" + key + "\" is given twice");
        entries.emplace_back(key, entry.second);
    }
    return entries;
}

std::int64_t TSchemaReader::Whole(const YAML::Node& node, const std::string& what,
                                  std::int64_t lowest, std::int64_t highest) const {
    const std::optional<std::int64_t> value = WholeOf(Scalar(node, what));
    // A value that does not parse and one outside the range get the same message, with its bounds.
    if (!value || *value < lowest || *value > highest)
        Fail(node, what + " must be a whole number from " + std::to_string(lowest) + " to " +
                       std::to_string(highest));
    return *value;
}

double TSchemaReader::Ratio(const YAML::Node& node, const std::string& what) const {
    // Text that is not a plain decimal becomes -1 and so fails the range; the negated test also
    // refuses NaN.
    const double value = PlainDecimalOf(Scalar(node, what)).value_or(-1);
    if (!(value >= 0 && value <= 1))
        Fail(node, what + " must be a number from 0 to 1, written plainly (such as 0.25)");
    return value;
}

bool TSchemaReader::Flag(const YAML::Node& node, const std::string& what) const {
    const std::string text = Scalar(node, what);
    // Only these exact words are accepted; yes, True and 1 are refused.
    if (text == "true")
        return true;
    if (text == "false")
        return false;
    Fail(node, what + " must be true or false");
}

std::int64_t TSchemaReader::Day(const YAML::Node& node, const std::string& what) const {
    // Whatever DayOfText does not read as a date is refused with the expected form.
    const std::optional<std::int64_t> day = DayOfText(Scalar(node, what));
    if (!day)
        Fail(node, what + " must be a date written YYYY-MM-DD");
    return *day;
}

} // namespace tavrinel::engine
