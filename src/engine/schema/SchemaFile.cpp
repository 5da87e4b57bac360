#include "SchemaFile.h"

#include "engine/model/Words.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/yaml.h>

namespace tavrinel::engine {

namespace {

constexpr std::int64_t EpochJulianDay = 2440588;
constexpr std::int64_t SecondsPerDay = 86400;

TSchemaMark MarkOf(const YAML::Mark& mark) {
    return {mark.line + 1, mark.column + 1};
}

// Refuses what a schema never needs and a hostile file would use: aliases
// (a few lines of them stand for billions of nodes) and a second document.
class TEventCheck final : public YAML::EventHandler {
public:
    explicit TEventCheck(const std::string& path) : path_(path) {}
    void OnDocumentStart(const YAML::Mark&) override {}
    void OnDocumentEnd() override {}
    void OnNull(const YAML::Mark&, YAML::anchor_t) override {}
    void OnAlias(const YAML::Mark& mark, YAML::anchor_t) override {
        throw TSchemaError(
            SchemaMessage(path_, MarkOf(mark), "aliases (*name) are not accepted in a schema"));
    }
    void OnScalar(const YAML::Mark&, const std::string&, YAML::anchor_t,
                  const std::string&) override {}
    void OnSequenceStart(const YAML::Mark&, const std::string&, YAML::anchor_t,
                         YAML::EmitterStyle::value) override {}
    void OnSequenceEnd() override {}
    void OnMapStart(const YAML::Mark&, const std::string&, YAML::anchor_t,
                    YAML::EmitterStyle::value) override {}
    void OnMapEnd() override {}

private:
    const std::string& path_;
};

bool IsName(const std::string& name) {
    if (name.empty() || name.size() > 63 || std::isdigit(static_cast<unsigned char>(name[0])))
        return false;
    for (const char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

std::optional<std::int64_t> WholeOf(std::string text) {
    // YAML writers group digits as 1_000_000.
    for (std::size_t at = 1; at + 1 < text.size(); ++at)
        if (text[at] == '_' && std::isdigit(static_cast<unsigned char>(text[at - 1])) &&
            std::isdigit(static_cast<unsigned char>(text[at + 1])))
            text.erase(at, 1);
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || text.empty())
        return std::nullopt;
    return value;
}

// "12.5" at scale 2 as 1250; nothing when it has more digits after the point.
std::optional<std::int64_t> ScaledOf(const std::string& text, int scale) {
    const std::size_t point = text.find('.');
    std::string digits = text.substr(0, point);
    std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
    if (fraction.size() > static_cast<std::size_t>(scale) ||
        (point != std::string::npos && fraction.empty()))
        return std::nullopt;
    for (const char c : fraction)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    fraction.append(static_cast<std::size_t>(scale) - fraction.size(), '0');
    if (digits == "-" || digits.empty())
        digits += "0";
    return WholeOf(digits + fraction);
}

std::optional<std::int64_t> DayOf(const std::string& text) {
    const QDate date = QDate::fromString(QString::fromStdString(text), Qt::ISODate);
    if (text.size() != 10 || !date.isValid())
        return std::nullopt;
    return date.toJulianDay() - EpochJulianDay;
}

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

const std::map<std::string, TSchemaKind> Kinds = {
    {"field", TSchemaKind::Field},     {"sequence", TSchemaKind::Sequence},
    {"integer", TSchemaKind::Integer}, {"decimal", TSchemaKind::Decimal},
    {"date", TSchemaKind::Date},       {"timestamp", TSchemaKind::Timestamp},
    {"choice", TSchemaKind::Choice},   {"uuid", TSchemaKind::Uuid},
    {"pattern", TSchemaKind::Pattern}, {"ref", TSchemaKind::Ref}};
const std::map<std::string, TDistribution> Distributions = {{"uniform", TDistribution::Uniform},
                                                            {"normal", TDistribution::Normal},
                                                            {"lognormal", TDistribution::Lognormal},
                                                            {"zipf", TDistribution::Zipf}};

std::string KindNames() {
    std::string names;
    for (const auto& [name, kind] : Kinds)
        names += (names.empty() ? "" : ", ") + name;
    return names;
}

class TReader {
public:
    explicit TReader(const std::string& path) : path_(path) {}

    TSchema Read(const YAML::Node& root) {
        TSchema schema;
        schema.path = path_;
        RequireMap(root, "the schema");
        for (const auto& [key, value] : Entries(root, {"seed", "as_of", "tables"})) {
            if (key == "seed")
                schema.seed = static_cast<std::uint64_t>(Whole(value, "seed", 0, INT64_MAX));
            else if (key == "as_of")
                schema.asOf = QDate::fromJulianDay(Day(value, "as_of") + EpochJulianDay);
        }
        const YAML::Node tables = root["tables"];
        if (!tables)
            Fail(root, "the schema has no tables: add \"tables:\"");
        RequireMap(tables, "tables");
        if (tables.size() == 0)
            Fail(tables, "tables is empty");
        for (const auto& entry : tables)
            schema.tables.push_back(Table(entry.first, entry.second));
        return schema;
    }

    [[noreturn]] void Fail(const YAML::Node& node, const std::string& message) const {
        throw TSchemaError(SchemaMessage(path_, MarkOf(node.Mark()), message));
    }

private:
    using TEntries = std::vector<std::pair<std::string, YAML::Node>>;

    void RequireMap(const YAML::Node& node, const std::string& what) const {
        if (!node.IsMap())
            Fail(node, what + " must be a mapping of keys to values");
    }

    std::string Scalar(const YAML::Node& node, const std::string& what) const {
        // A plain null is read as no value; the key null: is that word.
        if (node.IsNull() && what == "a key")
            return "null";
        if (!node.IsScalar())
            Fail(node, what + " must be a single value");
        return node.Scalar();
    }

    // A mapping's entries, each key among `known` and given once.
    TEntries Entries(const YAML::Node& map, std::initializer_list<const char*> known) const {
        TEntries entries;
        std::set<std::string> seen;
        for (const auto& entry : map) {
            const std::string key = Scalar(entry.first, "a key");
            bool isKnown = false;
            std::string accepted;
            for (const char* word : known) {
                isKnown = isKnown || key == word;
                accepted += (accepted.empty() ? "" : ", ") + std::string(word);
            }
            if (!isKnown)
                Fail(entry.first, "unknown key \"" + key + "\"; accepted here: " + accepted);
            if (!seen.insert(key).second)
                Fail(entry.first, "\"" + key + "\" is given twice");
            entries.emplace_back(key, entry.second);
        }
        return entries;
    }

    std::int64_t Whole(const YAML::Node& node, const std::string& what, std::int64_t lowest,
                       std::int64_t highest) const {
        const std::optional<std::int64_t> value = WholeOf(Scalar(node, what));
        if (!value || *value < lowest || *value > highest)
            Fail(node, what + " must be a whole number from " + std::to_string(lowest) + " to " +
                           std::to_string(highest));
        return *value;
    }

    double Ratio(const YAML::Node& node, const std::string& what) const {
        const std::string text = Scalar(node, what);
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        if (text.empty() || *end != '\0' || !(value >= 0 && value <= 1))
            Fail(node, what + " must be a number from 0 to 1");
        return value;
    }

    bool Flag(const YAML::Node& node, const std::string& what) const {
        const std::string text = Scalar(node, what);
        if (text == "true")
            return true;
        if (text == "false")
            return false;
        Fail(node, what + " must be true or false");
    }

    std::int64_t Day(const YAML::Node& node, const std::string& what) const {
        const std::optional<std::int64_t> day = DayOf(Scalar(node, what));
        if (!day)
            Fail(node, what + " must be a date written YYYY-MM-DD");
        return *day;
    }

    std::int64_t Second(const YAML::Node& node, const std::string& what) const {
        const std::optional<std::int64_t> second = SecondOf(Scalar(node, what));
        if (!second)
            Fail(node, what + " must be a date (YYYY-MM-DD) or a time (YYYY-MM-DD HH:MM:SS)");
        return *second;
    }

    // An option word read by the engine's settings, its message placed in the file.
    template <typename F> auto Setting(const YAML::Node& node, F read) const {
        try {
            return read();
        } catch (const TUsageError& error) {
            Fail(node, error.what());
        }
    }

    // A table's or column's name, which SQL and file names take as it is.
    std::string Name(const YAML::Node& node, const std::string& what) const {
        const std::string name = Scalar(node, "a " + what + "'s name");
        if (!IsName(name))
            Fail(node, "the " + what + " name \"" + name +
                           "\" must be letters, digits and _, not starting with a digit, at "
                           "most 63 characters");
        return name;
    }

    TSchemaTable Table(const YAML::Node& nameNode, const YAML::Node& node) {
        TSchemaTable table;
        table.name = Name(nameNode, "table");
        table.mark = MarkOf(nameNode.Mark());
        RequireMap(node, "table " + table.name);
        for (const auto& [key, value] : Entries(node, {"count", "people", "columns"})) {
            if (key == "count")
                table.count = static_cast<std::uint64_t>(Whole(value, "count", 1, INT64_MAX));
            else if (key == "people")
                table.people = People(value);
        }
        const YAML::Node columns = node["columns"];
        if (!columns)
            Fail(nameNode, "table " + table.name + " has no columns: add \"columns:\"");
        RequireMap(columns, "columns");
        if (columns.size() == 0)
            Fail(columns, "table " + table.name + " has no columns");
        for (const auto& entry : columns)
            table.columns.push_back(Column(entry.first, entry.second));
        return table;
    }

    std::vector<std::string> Words(const YAML::Node& node, const std::string& what) const {
        if (!node.IsSequence())
            return {Scalar(node, what)};
        std::vector<std::string> words;
        for (const auto& item : node)
            words.push_back(Scalar(item, what));
        return words;
    }

    TPeopleFilter People(const YAML::Node& node) const {
        TPeopleFilter people;
        RequireMap(node, "people");
        constexpr TSpelling Keyword = TSpelling::Keyword;
        for (const auto& [key, value] : Entries(node, {"category", "gender", "country", "age"})) {
            const YAML::Node& at = value;
            if (key == "category")
                people.categories =
                    Setting(at, [&] { return CategoryCaptionsOf(Words(at, "category"), Keyword); });
            else if (key == "gender")
                people.gender = Setting(at, [&] {
                    return WordValue(Genders, Scalar(at, "gender"), OptionName("gender", Keyword));
                });
            else if (key == "country")
                people.country =
                    Setting(at, [&] { return CountryOf(Scalar(at, "country"), Keyword); });
            else if (key == "age")
                people.ages = Setting(at, [&] { return AgeRangeOf(Scalar(at, "age"), Keyword); });
        }
        return people;
    }

    TSchemaColumn Column(const YAML::Node& nameNode, const YAML::Node& node) {
        TSchemaColumn column;
        column.name = Name(nameNode, "column");
        column.mark = MarkOf(nameNode.Mark());
        RequireMap(node, "column " + column.name);
        bool kindGiven = false;
        for (const auto& entry : node) {
            const std::string key = Scalar(entry.first, "a key");
            const auto kind = Kinds.find(key);
            if (kind == Kinds.end())
                continue;
            if (kindGiven)
                Fail(entry.first,
                     "column " + column.name + " has two kinds; give one of " + KindNames());
            kindGiven = true;
            column.kind = kind->second;
            column.kindMark = MarkOf(entry.first.Mark());
        }
        if (!kindGiven)
            Fail(nameNode, "column " + column.name + " has no kind; give one of " + KindNames());
        for (const auto& [key, value] :
             Entries(node, {"field", "sequence", "integer", "decimal", "date", "timestamp",
                            "choice", "uuid", "pattern", "ref", "null", "unique", "key", "person",
                            "pick", "same_as"})) {
            if (Kinds.count(key) > 0)
                Kind(column, value);
            else if (key == "null")
                column.nullRatio = Ratio(value, "null");
            else if (key == "unique") {
                column.unique = Flag(value, "unique");
                column.uniqueMark = MarkOf(value.Mark());
            } else if (key == "key") {
                column.key = Flag(value, "key");
                column.keyMark = MarkOf(value.Mark());
            } else if (key == "person") {
                RequireKind(value, column, {TSchemaKind::Field}, "person");
                column.person = Scalar(value, "person");
                column.personMark = MarkOf(value.Mark());
            } else if (key == "pick") {
                RequireKind(value, column, {TSchemaKind::Ref}, "pick");
                const std::string pick = Scalar(value, "pick");
                if (pick != "uniform" && pick != "zipf")
                    Fail(value, "pick \"" + pick + "\" is unknown; accepted: uniform, zipf");
                column.zipf = pick == "zipf";
            } else if (key == "same_as") {
                RequireKind(value, column,
                            {TSchemaKind::Ref, TSchemaKind::Date, TSchemaKind::Timestamp},
                            "same_as");
                column.sameAs = Scalar(value, "same_as");
                column.sameAsMark = MarkOf(value.Mark());
            }
        }
        return column;
    }

    void RequireKind(const YAML::Node& node, const TSchemaColumn& column,
                     std::initializer_list<TSchemaKind> kinds, const std::string& key) const {
        for (const TSchemaKind kind : kinds)
            if (column.kind == kind)
                return;
        Fail(node, key + " does not go with this column's kind");
    }

    void Kind(TSchemaColumn& column, const YAML::Node& node) const {
        switch (column.kind) {
        case TSchemaKind::Field:
            return Field(column, node);
        case TSchemaKind::Sequence:
            return Sequence(column, node);
        case TSchemaKind::Integer:
        case TSchemaKind::Decimal:
            return Number(column, node);
        case TSchemaKind::Date:
        case TSchemaKind::Timestamp:
            return Moment(column, node);
        case TSchemaKind::Choice:
            return Choice(column, node);
        case TSchemaKind::Uuid:
            if (!node.IsNull())
                Entries(node, {});
            return;
        case TSchemaKind::Pattern:
            return Pattern(column, node);
        case TSchemaKind::Ref:
            return Ref(column, node);
        }
    }

    void Field(TSchemaColumn& column, const YAML::Node& node) const {
        const std::string name = Scalar(node, "field");
        const std::optional<TField> field = FieldNamed(name);
        if (!field)
            Fail(node, "field \"" + name + "\" is unknown; accepted: " + FieldsAccepted());
        column.field = *field;
    }

    void Sequence(TSchemaColumn& column, const YAML::Node& node) const {
        if (node.IsNull())
            return;
        RequireMap(node, "sequence");
        for (const auto& [key, value] : Entries(node, {"start", "step"})) {
            if (key == "start")
                column.start = Whole(value, "start", INT64_MIN / 2, INT64_MAX / 2);
            else
                column.step = Whole(value, "step", 1, 1'000'000'000);
        }
    }

    void Number(TSchemaColumn& column, const YAML::Node& node) const {
        RequireMap(node, column.kind == TSchemaKind::Decimal ? "decimal" : "integer");
        const bool decimal = column.kind == TSchemaKind::Decimal;
        column.scale = decimal ? 2 : 0;
        if (decimal && node["scale"])
            column.scale = static_cast<int>(Whole(node["scale"], "scale", 0, 9));
        bool low = false, high = false;
        for (const auto& [key, value] : Entries(
                 node,
                 decimal ? std::initializer_list<const char*>{"min", "max", "scale", "distribution"}
                         : std::initializer_list<const char*>{"min", "max", "distribution"})) {
            if (key == "min" || key == "max") {
                const std::optional<std::int64_t> scaled =
                    ScaledOf(Scalar(value, key), column.scale);
                constexpr std::int64_t Limit = 1'000'000'000'000'000'000;
                if (!scaled || *scaled < -Limit || *scaled > Limit)
                    Fail(value, key + " must be a number" +
                                    (decimal ? " with at most " + std::to_string(column.scale) +
                                                   " digits after the point"
                                             : std::string(" (a whole one)")) +
                                    ", within 18 digits");
                (key == "min" ? column.low : column.high) = *scaled;
                (key == "min" ? low : high) = true;
            } else if (key == "distribution") {
                const std::string word = Scalar(value, "distribution");
                const auto found = Distributions.find(word);
                if (found == Distributions.end())
                    Fail(value, "distribution \"" + word +
                                    "\" is unknown; accepted: uniform, normal, lognormal, zipf");
                column.distribution = found->second;
            }
        }
        if (!low || !high)
            Fail(node, "give both min and max");
        if (column.low > column.high)
            Fail(node, "min is greater than max");
    }

    void Moment(TSchemaColumn& column, const YAML::Node& node) const {
        const bool date = column.kind == TSchemaKind::Date;
        RequireMap(node, date ? "date" : "timestamp");
        bool from = false, to = false, within = false;
        for (const auto& [key, value] : Entries(node, {"from", "to", "after", "within_days"})) {
            if (key == "from" || key == "to") {
                const std::int64_t at = date ? Day(value, key) : Second(value, key);
                (key == "from" ? column.low : column.high) = at;
                (key == "from" ? from : to) = true;
            } else if (key == "after") {
                column.after = Scalar(value, "after");
                column.afterMark = MarkOf(value.Mark());
            } else {
                column.within =
                    Whole(value, "within_days", 0, 3'650'000) * (date ? 1 : SecondsPerDay);
                within = true;
            }
        }
        if (!column.after.empty()) {
            if (from || to)
                Fail(node, "give either after and within_days, or from and to");
            if (!within)
                Fail(node, "after needs within_days: how long after, at most");
            return;
        }
        if (within)
            Fail(node, "within_days goes with after");
        if (!from || !to)
            Fail(node, "give from and to, or after and within_days");
        if (column.low > column.high)
            Fail(node, "from is later than to");
    }

    void Choice(TSchemaColumn& column, const YAML::Node& node) const {
        std::vector<double> weights;
        if (node.IsSequence()) {
            for (const auto& item : node) {
                column.choices.push_back(Scalar(item, "a choice"));
                weights.push_back(1);
            }
        } else if (node.IsMap()) {
            for (const auto& entry : node) {
                column.choices.push_back(Scalar(entry.first, "a choice"));
                const std::string text = Scalar(entry.second, "a weight");
                char* end = nullptr;
                const double weight = std::strtod(text.c_str(), &end);
                if (text.empty() || *end != '\0' || !(weight >= 0) || !std::isfinite(weight))
                    Fail(entry.second, "a weight must be a number, 0 or more");
                weights.push_back(weight);
            }
        } else {
            Fail(node, "choice must be a list of values, or values with their weights");
        }
        double total = 0;
        for (const double weight : weights)
            total += weight;
        if (column.choices.empty())
            Fail(node, "choice is empty: give at least one value");
        if (!(total > 0))
            Fail(node, "the weights add up to 0");
        double running = 0;
        for (const double weight : weights) {
            running += weight;
            column.cumulative.push_back(running / total);
        }
        column.cumulative.back() = 1;
    }

    void Pattern(TSchemaColumn& column, const YAML::Node& node) const {
        const std::string text = Scalar(node, "pattern");
        std::vector<TPatternPiece>& pieces = column.pattern;
        const auto appendText = [&](char c) {
            if (pieces.empty() || pieces.back().kind != TPatternPiece::TKind::Text)
                pieces.push_back({});
            pieces.back().text += c;
        };
        const std::string holes = "holes are {sequence}, {sequence:06}, {digits:4} and "
                                  "{letters:2}; {{ and }} stand for braces";
        for (std::size_t i = 0; i < text.size(); ++i) {
            if ((text[i] == '{' || text[i] == '}') && i + 1 < text.size() &&
                text[i + 1] == text[i]) {
                appendText(text[i++]);
                continue;
            }
            if (text[i] == '}')
                Fail(node, "a } without its {; " + holes);
            if (text[i] != '{') {
                appendText(text[i]);
                continue;
            }
            const std::size_t close = text.find('}', i);
            if (close == std::string::npos)
                Fail(node, "a { without its }; " + holes);
            pieces.push_back(Hole(node, text.substr(i + 1, close - i - 1), holes));
            i = close;
        }
    }

    TPatternPiece Hole(const YAML::Node& node, const std::string& hole,
                       const std::string& holes) const {
        const std::size_t colon = hole.find(':');
        const std::string name = hole.substr(0, colon);
        const std::string width = colon == std::string::npos ? "" : hole.substr(colon + 1);
        TPatternPiece piece;
        if (name == "sequence")
            piece.kind = TPatternPiece::TKind::Sequence;
        else if (name == "digits")
            piece.kind = TPatternPiece::TKind::Digits;
        else if (name == "letters")
            piece.kind = TPatternPiece::TKind::Letters;
        else
            Fail(node, "unknown hole {" + hole + "}; " + holes);
        const std::optional<std::int64_t> count = WholeOf(width);
        if (colon == std::string::npos && piece.kind == TPatternPiece::TKind::Sequence)
            piece.width = 1;
        else if (count && *count >= 1 && *count <= 18)
            piece.width = static_cast<int>(*count);
        else
            Fail(node, "{" + hole + "} needs a width from 1 to 18; " + holes);
        return piece;
    }

    void Ref(TSchemaColumn& column, const YAML::Node& node) const {
        const std::string target = Scalar(node, "ref");
        const std::size_t dot = target.find('.');
        if (dot == std::string::npos)
            Fail(node, "ref must name TABLE.COLUMN");
        column.refTable = target.substr(0, dot);
        column.refColumn = target.substr(dot + 1);
    }

    const std::string& path_;
};

} // namespace

std::string SchemaMessage(const std::string& path, TSchemaMark mark, const std::string& message) {
    if (mark.line <= 0)
        return path + ": " + message;
    return path + ":" + std::to_string(mark.line) + ":" + std::to_string(mark.column) + ": " +
           message;
}

TSchema ReadSchemaText(const std::string& text, const std::string& path) {
    try {
        std::istringstream events(text);
        YAML::Parser parser(events);
        TEventCheck check(path);
        parser.HandleNextDocument(check);
        if (parser.HandleNextDocument(check))
            throw TSchemaError(path + ": the file holds more than one YAML document");
        const YAML::Node root = YAML::Load(text);
        TSchema schema = TReader(path).Read(root);
        CheckSchema(schema);
        return schema;
    } catch (const YAML::ParserException& error) {
        throw TSchemaError(SchemaMessage(path, MarkOf(error.mark), error.msg));
    } catch (const YAML::Exception& error) {
        throw TSchemaError(SchemaMessage(path, MarkOf(error.mark), error.msg));
    }
}

TSchema ReadSchemaFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw TRunError("cannot read the schema " + path + ": " + std::strerror(errno));
    std::string text(SchemaFileLimit + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (file.bad())
        throw TRunError("cannot read the schema " + path);
    text.resize(static_cast<std::size_t>(file.gcount()));
    if (text.size() > SchemaFileLimit)
        throw TSchemaError(path + ": the file is larger than 1 MiB, too large for a schema");
    return ReadSchemaText(text, path);
}

} // namespace tavrinel::engine
