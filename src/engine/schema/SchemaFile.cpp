#include "SchemaFile.h"

#include "SchemaReader.h"
#include "engine/model/Calendar.h"
#include "engine/model/Words.h"
#include "kinds/Kind.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <yaml-cpp/eventhandler.h>

namespace tavrinel::engine {

namespace {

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

// The kinds' words, as messages list them: in alphabetical order.
std::string KindNames() {
    std::vector<std::string> words;
    for (const TKindEntry& entry : ColumnKinds())
        words.emplace_back(entry.word);
    std::sort(words.begin(), words.end());
    std::string names;
    for (const std::string& word : words)
        names += (names.empty() ? "" : ", ") + word;
    return names;
}

// What a column's mapping may hold: its kind and the keys of every column.
std::vector<std::string> ColumnKeys() {
    std::vector<std::string> keys;
    for (const TKindEntry& entry : ColumnKinds())
        keys.emplace_back(entry.word);
    keys.insert(keys.end(), {"null", "unique", "key", "person", "pick", "same_as"});
    return keys;
}

class TFileReader : public TSchemaReader {
public:
    using TSchemaReader::TSchemaReader;

    TSchema Read(const YAML::Node& root, const std::string& path) const {
        TSchema schema;
        schema.path = path;
        RequireMap(root, "the schema");
        for (const auto& [key, value] : Entries(root, {"seed", "as_of", "tables"})) {
            if (key == "seed")
                schema.seed = static_cast<std::uint64_t>(Whole(value, "seed", 0, INT64_MAX));
            else if (key == "as_of")
                schema.asOf = DateOfDay(Day(value, "as_of"));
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

private:
    // A table's or column's name, which SQL and file names take as it is.
    std::string Name(const YAML::Node& node, const std::string& what) const {
        const std::string name = Scalar(node, "a " + what + "'s name");
        if (!IsName(name))
            Fail(node, "the " + what + " name \"" + name +
                           "\" must be letters, digits and _, not starting with a digit, at "
                           "most 63 characters");
        return name;
    }

    TSchemaTable Table(const YAML::Node& nameNode, const YAML::Node& node) const {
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

    TSchemaColumn Column(const YAML::Node& nameNode, const YAML::Node& node) const {
        TSchemaColumn column;
        column.name = Name(nameNode, "column");
        column.mark = MarkOf(nameNode.Mark());
        RequireMap(node, "column " + column.name);
        for (const auto& entry : node) {
            const TColumnKind* kind = KindNamed(Scalar(entry.first, "a key"));
            if (!kind)
                continue;
            if (column.kind)
                Fail(entry.first,
                     "column " + column.name + " has two kinds; give one of " + KindNames());
            column.kind = kind;
            column.kindMark = MarkOf(entry.first.Mark());
        }
        if (!column.kind)
            Fail(nameNode, "column " + column.name + " has no kind; give one of " + KindNames());
        for (const auto& [key, value] : Entries(node, ColumnKeys())) {
            if (KindNamed(key))
                column.kind->Read(*this, value, column);
            else if (key == "null")
                column.nullRatio = Ratio(value, "null");
            else if (key == "unique") {
                column.unique = Flag(value, "unique");
                column.uniqueMark = MarkOf(value.Mark());
            } else if (key == "key") {
                column.key = Flag(value, "key");
                column.keyMark = MarkOf(value.Mark());
            } else if (key == "person") {
                RequireTaken(value, column, key);
                column.person = Scalar(value, "person");
                column.personMark = MarkOf(value.Mark());
            } else if (key == "pick") {
                RequireTaken(value, column, key);
                const std::string pick = Scalar(value, "pick");
                if (pick != "uniform" && pick != "zipf")
                    Fail(value, "pick \"" + pick + "\" is unknown; accepted: uniform, zipf");
                column.zipf = pick == "zipf";
            } else if (key == "same_as") {
                RequireTaken(value, column, key);
                column.sameAs = Scalar(value, "same_as");
                column.sameAsMark = MarkOf(value.Mark());
            }
        }
        return column;
    }

    void RequireTaken(const YAML::Node& node, const TSchemaColumn& column,
                      const std::string& key) const {
        if (!column.kind->Takes(key))
            Fail(node, key + " does not go with this column's kind");
    }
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
        TSchema schema = TFileReader(path).Read(root, path);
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
        throw TFileUnreadable("cannot read the schema " + path + ": " + std::strerror(errno),
                              errno);
    std::string text(SchemaFileLimit + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (file.bad())
        throw TFileUnreadable("cannot read the schema " + path + ": " + std::strerror(errno),
                              errno);
    text.resize(static_cast<std::size_t>(file.gcount()));
    if (text.size() > SchemaFileLimit)
        throw TSchemaError(path + ": the file is larger than 1 MiB, too large for a schema");
    return ReadSchemaText(text, path);
}

} // namespace tavrinel::engine