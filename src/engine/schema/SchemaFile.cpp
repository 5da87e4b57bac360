/*
 * Turns schema text into a checked TSchema in stages that each refuse bad input before the next
 * runs. ReadSchemaFile reads at most one byte past SchemaFileLimit, and ReadSchemaText first scans
 * the bytes for broken UTF-8. It then streams the parser's events through TEventCheck, and only
 * after that builds the node tree. TFileReader walks that tree (top mapping, tables, columns) with
 * TSchemaReader's helpers, letting each column's kind read its own settings, before IndexTables
 * and CheckSchema run. Every error becomes a TSchemaError placed at file:line:column, a parser
 * error caused by an indenting tab being reported at the tab instead.
 */
#include "SchemaFile.h"

#include "SchemaReader.h"
#include "engine/model/Calendar.h"
#include "engine/model/Words.h"
#include "kinds/Kind.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <yaml-cpp/eventhandler.h>

namespace tavrinel::engine {

namespace {

// A schema is a few levels deep; a file nested far deeper is refused before
// the parser's own recursion can run out.
constexpr std::size_t DeepestNesting = 64;

// Refuses what a schema never needs and a hostile file would use, each at
// its place in the file: aliases (a few lines of them stand for billions of
// nodes), a second document, nesting past DeepestNesting, a key given twice
// in one mapping (YAML reads only one of them) and a NUL in a value (no SQL
// output can hold one).
class TEventCheck final : public YAML::EventHandler {
public:
    explicit TEventCheck(const std::string& path) : path_(path) {}
    void OnDocumentStart(const YAML::Mark&) override {}
    void OnDocumentEnd() override {}
    void OnNull(const YAML::Mark& mark, YAML::anchor_t) override { Item(mark, "null"); }
    // An alias is refused at its first use in the event stream, so nothing it names is ever
    // expanded.
    void OnAlias(const YAML::Mark& mark, YAML::anchor_t) override {
        Fail(mark, "aliases (*name) are not accepted in a schema");
    }
    void OnScalar(const YAML::Mark& mark, const std::string&, YAML::anchor_t,
                  const std::string& value) override {
        // The message quotes the value only up to its first NUL and marks the cut with \0...
        if (value.find('\0') != std::string::npos)
            Fail(mark, "the value \"" + value.substr(0, value.find('\0')) +
                           "\\0...\" holds a NUL character, which no SQL output can write");
        Item(mark, value);
    }
    void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t,
                         YAML::EmitterStyle::value) override {
        Open(mark, false);
    }
    void OnSequenceEnd() override { Close(); }
    void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t,
                    YAML::EmitterStyle::value) override {
        Open(mark, true);
    }
    void OnMapEnd() override { Close(); }

private:
    // One level per open sequence or mapping, innermost last; a sequence level keeps no keys.
    struct TLevel {
        bool map = false;
        // In a mapping: whether the next item is a key, and the keys so far.
        bool atKey = true;
        std::set<std::string> keys;
    };

    [[noreturn]] void Fail(const YAML::Mark& mark, const std::string& message) const {
        throw TSchemaError(SchemaMessage(path_, MarkOf(mark), message));
    }
    // A scalar or null; in a mapping, a key and its value take turns.
    void Item(const YAML::Mark& mark, const std::string& text) {
        // Outside any collection, or inside a sequence, there is no key to track.
        if (levels_.empty() || !levels_.back().map)
            return;
        TLevel& level = levels_.back();
        // Only keys go into the set, values just flip the turn: in {a: 1, b: 2, a: 3} the keys a
        // and b are kept and the third key is refused.
        if (level.atKey && !level.keys.insert(text).second)
            Fail(mark, "the key \"" + text + "\" is given twice in this mapping");
        level.atKey = !level.atKey;
    }
    void Open(const YAML::Mark& mark, bool map) {
        if (levels_.size() >= DeepestNesting)
            Fail(mark, "the file nests deeper than " + std::to_string(DeepestNesting) +
                           " levels, far more than a schema needs");
        // A new collection always starts expecting a key.
        levels_.push_back({map, true, {}});
    }
    void Close() {
        levels_.pop_back();
        // A closed collection was a key or value of the enclosing mapping, so it takes a turn as a
        // scalar would; without this, after b: {c: 1} the next key would be taken for a value and
        // a repeat of it would go unseen.
        if (!levels_.empty() && levels_.back().map)
            levels_.back().atKey = !levels_.back().atKey;
    }

    // Held by reference, so the caller's path string must outlive the handler, as ReadSchemaText's
    // parameter does.
    const std::string& path_;
    std::vector<TLevel> levels_;
};

// Where the text stops being UTF-8, as the parser counts lines and columns
// (bytes); nothing when all of it is.
std::optional<TSchemaMark> FirstNonUtf8(std::string_view text) {
    // Lines and columns count from 1; a column advances by a character's byte length, matching the
    // parser's byte columns.
    TSchemaMark mark{1, 1};
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        std::size_t length = 1;
        std::uint32_t point = lead;
        if (lead >= 0x80) {
            // The lead byte gives the length; 0x80 to 0xbf can only continue a character, so
            // length 0 refuses it as a start.
            length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 0;
            // A lead above 0xf4 can only start a value past U+10FFFF, and a sequence cut off by
            // the end of the text is refused too.
            if (length == 0 || lead > 0xf4 || at + length > text.size())
                return mark;
            // Keeps the lead's payload bits: 0x7f >> 2 is 0x1f for two bytes, 0x0f for three and
            // 0x07 for four.
            point = lead & (0x7f >> length);
            for (std::size_t i = 1; i < length; ++i) {
                const auto next = static_cast<unsigned char>(text[at + i]);
                if ((next & 0xc0) != 0x80)
                    return mark;
                point = (point << 6) | (next & 0x3f);
            }
            // Overlong forms, UTF-16 surrogates and what lies past U+10FFFF.
            constexpr std::uint32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
            // For example C0 80 decodes to 0, below Least[2] = 0x80, so it is an overlong NUL, and
            // ED A0 80 decodes to 0xD800, a surrogate.
            if (point < Least[length] || (point >= 0xd800 && point <= 0xdfff) || point > 0x10ffff)
                return mark;
        }
        if (lead == '\n') {
            ++mark.line;
            mark.column = 1;
        } else {
            mark.column += static_cast<int>(length);
        }
        at += length;
    }
    return std::nullopt;
}

// The first tab that indents a line, up to line `last`: YAML indents with
// spaces only, and the parser's own message for a tab says something else.
std::optional<TSchemaMark> IndentingTab(std::string_view text, int last) {
    int line = 1;
    // Scans only lines up to the parser's error line, since a tab further down cannot have caused
    // that error.
    for (std::size_t start = 0; start < text.size() && line <= last; ++line) {
        std::size_t at = start;
        // Only the run of spaces and tabs that begins a line counts; a tab after the line's first
        // other character is never reported.
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) {
            if (text[at] == '\t')
                return TSchemaMark{line, static_cast<int>(at - start) + 1};
            ++at;
        }
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return std::nullopt;
}

// Refuses an empty name, more than 63 characters, a leading digit and anything but ASCII letters,
// digits and _, checked per byte, so any non-ASCII byte fails.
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
    // Sorted so messages list the kinds in the same order whatever order ColumnKinds returns.
    std::sort(words.begin(), words.end());
    std::string names;
    for (const std::string& word : words)
        names += (names.empty() ? "" : ", ") + word;
    return names;
}

// What a column's mapping may hold: its kind and the keys of every column.
std::vector<std::string> ColumnKeys() {
    // This order (kind words first, then the shared keys) is the order Entries lists as accepted.
    std::vector<std::string> keys;
    for (const TKindEntry& entry : ColumnKinds())
        keys.emplace_back(entry.word);
    keys.insert(keys.end(),
                {"null", "unique", "key", "person", "pick", "same_as", "distinct_from"});
    return keys;
}

class TFileReader : public TSchemaReader {
public:
    using TSchemaReader::TSchemaReader;

    TSchema Read(const YAML::Node& root, const std::string& path) const {
        TSchema schema;
        schema.path = path;
        RequireMap(root, "the schema");
        // Entries refuses unknown and repeated keys; "tables" is known here but read below, after
        // the loop.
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
        // Tables are kept in the order the mapping yields them.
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
        // Entries runs before the checks for count and columns, so an unknown or repeated key is
        // reported ahead of a missing one.
        for (const auto& [key, value] : Entries(node, {"count", "people", "columns"})) {
            if (key == "count") {
                // At least one row, at most MostRows.
                table.count = static_cast<std::uint64_t>(
                    Whole(value, "count", 1, static_cast<std::int64_t>(MostRows)));
                table.countMark = MarkOf(value.Mark());
            } else if (key == "people") {
                table.people = People(value);
                table.peopleMark = MarkOf(value.Mark());
            }
        }
        // A missing count is placed at the table's name, since there is no value node to point to.
        if (!node["count"])
            Fail(nameNode, "table " + table.name + " has no count: add \"count:\" with its rows");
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

    // A single scalar becomes a one-word list, so category: x and category: [x, y] read alike.
    std::vector<std::string> Words(const YAML::Node& node, const std::string& what) const {
        if (!node.IsSequence())
            return {Scalar(node, what)};
        std::vector<std::string> words;
        for (const auto& item : node)
            words.push_back(Scalar(item, what));
        return words;
    }

    // Each option goes through Setting, so a TUsageError from the engine's own option parsers
    // becomes an error placed at that value.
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
        // The first pass only finds the kind, so that RequireTaken below knows it whichever order
        // the keys come in; a key that is not a kind word is skipped here.
        for (const auto& entry : node) {
            const TColumnKind* kind = KindNamed(Scalar(entry.first, "a key"));
            if (!kind)
                continue;
            // A second kind word is refused at its own key.
            if (column.kind)
                Fail(entry.first,
                     "column " + column.name + " has two kinds; give one of " + KindNames());
            column.kind = kind;
            column.kindMark = MarkOf(entry.first.Mark());
        }
        if (!column.kind) {
            // A misspelt kind is an unknown key, which Entries names.
            Entries(node, ColumnKeys());
            Fail(nameNode, "column " + column.name + " has no kind; give one of " + KindNames());
        }
        // Entries checks the keys again and hands them back in file order; a kind word reaches the
        // kind's own Read, which gets this reader to use its helpers.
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
                // Only person, pick, same_as and distinct_from ask the kind whether they apply;
                // null, unique and key are accepted with any kind.
                RequireTaken(value, column, key);
                column.person = Scalar(value, "person");
                column.personMark = MarkOf(value.Mark());
            } else if (key == "pick") {
                RequireTaken(value, column, key);
                const std::string pick = Scalar(value, "pick");
                // Only these two words are accepted; anything but zipf leaves zipf false, which is
                // uniform.
                if (pick != "uniform" && pick != "zipf")
                    Fail(value, "pick \"" + pick + "\" is unknown; accepted: uniform, zipf");
                column.zipf = pick == "zipf";
            } else if (key == "same_as") {
                RequireTaken(value, column, key);
                column.sameAs = Scalar(value, "same_as");
                column.sameAsMark = MarkOf(value.Mark());
            } else if (key == "distinct_from") {
                RequireTaken(value, column, key);
                column.distinctFrom = Scalar(value, "distinct_from");
                column.distinctFromMark = MarkOf(value.Mark());
            }
        }
        return column;
    }

    void RequireTaken(const YAML::Node& node, const TSchemaColumn& column,
                      const std::string& key) const {
        // The kind is always set by now, since Column fails before its second pass when none was
        // found.
        if (!column.kind->Takes(key))
            Fail(node, key + " does not go with this column's kind");
    }
};

} // namespace

std::string SchemaPlace(const std::string& path, TSchemaMark mark) {
    // A line of 0 or less means no place is known (a -1 parser mark becomes 0 through MarkOf), and
    // the path is given alone.
    if (mark.line <= 0)
        return Visible(path);
    return Visible(path + ":" + std::to_string(mark.line) + ":" + std::to_string(mark.column));
}

std::string SchemaMessage(const std::string& path, TSchemaMark mark, const std::string& message) {
    return SchemaPlace(path, mark) + ": " + Visible(message);
}

TSchema ReadSchemaText(const std::string& text, const std::string& path) {
    // Checked before parsing, so a bad byte is placed exactly where it is and not wherever the
    // parser would trip on it.
    if (const std::optional<TSchemaMark> mark = FirstNonUtf8(text))
        throw TSchemaError(
            SchemaMessage(path, *mark, "the file is not UTF-8 from here on; save it as UTF-8"));
    try {
        std::istringstream events(text);
        YAML::Parser parser(events);
        TEventCheck check(path);
        // The first call streams the first document's events through the check without building a
        // tree; a second call returning true means another document follows.
        parser.HandleNextDocument(check);
        if (parser.HandleNextDocument(check))
            throw TSchemaError(path + ": the file holds more than one YAML document");
        // The text is parsed again, this time into nodes, only after the event pass has refused
        // aliases, deep nesting, duplicate keys and NULs.
        const YAML::Node root = YAML::Load(text);
        TSchema schema = TFileReader(path).Read(root, path);
        IndexTables(schema);
        CheckSchema(schema);
        return schema;
    } catch (const YAML::ParserException& error) {
        // A tab on or above the error's line is taken as the cause and reported at the tab, in
        // place of the parser's own message.
        if (const std::optional<TSchemaMark> tab = IndentingTab(text, MarkOf(error.mark).line))
            throw TSchemaError(SchemaMessage(
                path, *tab, "a tab indents this line; YAML indents with spaces only"));
        throw TSchemaError(SchemaMessage(path, MarkOf(error.mark), error.msg));
    } catch (const YAML::Exception& error) {
        // Other yaml-cpp errors, such as one from reading a node, are placed the same way.
        throw TSchemaError(SchemaMessage(path, MarkOf(error.mark), error.msg));
    }
}

TSchema ReadSchemaFile(const std::string& path) {
    // Binary mode reads the bytes untranslated, so the UTF-8 check and the columns see exactly
    // what is in the file.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw TFileUnreadable("cannot read the schema " + path + ": " + std::strerror(errno),
                              errno);
    // Asking for one byte more than the limit tells a file of exactly the limit from a larger one
    // without reading the rest.
    std::string text(SchemaFileLimit + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A short read sets only eofbit and failbit, which is the normal end; badbit alone means the
    // read itself failed.
    if (file.bad())
        throw TFileUnreadable("cannot read the schema " + path + ": " + std::strerror(errno),
                              errno);
    // gcount is the number of bytes actually read, so the buffer shrinks to the file's size when
    // that is below the limit.
    text.resize(static_cast<std::size_t>(file.gcount()));
    if (text.size() > SchemaFileLimit)
        throw TSchemaError(path + ": the file is larger than 1 MiB, too large for a schema");
    return ReadSchemaText(text, path);
}

} // namespace tavrinel::engine
