// What ties a schema's tables together, checked once the file is read, and
// the lookups of tables and columns by name that the run shares.

#include "SchemaFile.h"
#include "kinds/Kind.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <optional>
#include <queue>
#include <set>

namespace tavrinel::engine {

// Rebuilt from nothing on each call, so it is safe to call again after tables change. Where two
// tables share a name, emplace keeps the first one's place, and the index ends up shorter than
// `tables`.
void IndexTables(TSchema& schema) {
    schema.tableIndex.clear();
    for (std::size_t i = 0; i < schema.tables.size(); ++i)
        schema.tableIndex.emplace(schema.tables[i].name, i);
}

// The index is trusted only when it has exactly one entry per table. It is skipped when
// IndexTables has not run, or when names repeat: tables "a", "b", "a" give a two-entry index for
// three tables. The linear scan also returns the first match, so both paths agree on which table a
// repeated name finds.
const TSchemaTable* FindTable(const TSchema& schema, const std::string& name) {
    if (schema.tableIndex.size() == schema.tables.size()) {
        const auto found = schema.tableIndex.find(name);
        return found == schema.tableIndex.end() ? nullptr : &schema.tables[found->second];
    }
    for (const TSchemaTable& table : schema.tables)
        if (table.name == name)
            return &table;
    return nullptr;
}

// A linear scan by exact name; the first column of that name wins, and nullptr means the table has
// none.
const TSchemaColumn* FindColumn(const TSchemaTable& table, const std::string& name) {
    for (const TSchemaColumn& column : table.columns)
        if (column.name == name)
            return &column;
    return nullptr;
}

// The column's kind decides; the kind must be set, as it is for every column read from a file.
bool IsRef(const TSchemaColumn& column) {
    return column.kind->Refers();
}

// Follows refs to refs until a column that is not a ref. For orders.customer → customers.id →
// people.id, the result is people.id's column.
const TSchemaColumn& ValueColumn(const TSchema& schema, const TSchemaColumn& column) {
    const TSchemaColumn* at = &column;
    // Checked schemas have no cycles; the bound keeps an unchecked one finite.
    for (std::size_t step = 0; IsRef(*at) && step <= schema.tables.size(); ++step) {
        const TSchemaTable* table = FindTable(schema, at->refTable);
        const TSchemaColumn* next = table ? FindColumn(*table, at->refColumn) : nullptr;
        // A missing table or column ends the walk at the last column found, which may itself be a
        // ref.
        if (!next)
            break;
        at = next;
    }
    return *at;
}

// Resolves the prefix of PREFIX.COLUMN to the ref column whose parent row holds the anchor.
const TSchemaColumn* AnchorRef(const TSchemaTable& table, const TSchemaColumn& column,
                               const TMomentAnchor& anchor) {
    if (anchor.prefix.empty())
        return nullptr;
    // With same_as, the old spelling TABLE.COLUMN names the row that ref picks.
    if (!column.sameAs.empty()) {
        // The same_as spelling is tried first, so a prefix that names both the shared ref's table
        // and a column of this table resolves to the shared ref.
        const TSchemaColumn* shared = FindColumn(table, column.sameAs);
        if (shared && shared->refTable == anchor.prefix)
            return shared;
    }
    // Otherwise the prefix must itself be a ref column of this table; a plain column or an unknown
    // name gives nullptr, as does an empty prefix.
    const TSchemaColumn* ref = FindColumn(table, anchor.prefix);
    return ref && IsRef(*ref) ? ref : nullptr;
}

// Only a Date kind counts here; a timestamp is time-like but not date-like.
bool IsDateLike(const TSchemaColumn& column) {
    return column.kind->Time(column) == TTimeKind::Date;
}

bool IsTimeLike(const TSchemaColumn& column) {
    return column.kind->Time(column) != TTimeKind::None;
}

// Kahn's algorithm. A table's waiting count is the number of distinct other tables it refers to.
// The ready queue is a min-heap on file position, so among the tables free to go, the earliest in
// the file goes first.
std::vector<const TSchemaTable*> ParentsFirst(const TSchema& schema) {
    const std::size_t count = schema.tables.size();
    // For each table, the tables that refer to it, and how many it waits for.
    std::vector<std::vector<std::size_t>> children(count);
    std::vector<std::size_t> waiting(count, 0);
    // A set gathers the parents, so two refs to the same table count once. Refs to the table
    // itself are left out, so they never hold it back.
    for (std::size_t i = 0; i < count; ++i) {
        std::set<std::size_t> parents;
        for (const TSchemaColumn& column : schema.tables[i].columns)
            if (IsRef(column))
                if (const TSchemaTable* parent = FindTable(schema, column.refTable);
                    parent && parent != &schema.tables[i])
                    parents.insert(static_cast<std::size_t>(parent - schema.tables.data()));
        for (const std::size_t parent : parents)
            children[parent].push_back(i);
        waiting[i] = parents.size();
    }
    // Example: [orders → customers, customers] gives waiting {1, 0}. Only customers (1) is ready;
    // writing it frees orders, so the order is customers, orders.
    std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> ready;
    for (std::size_t i = 0; i < count; ++i)
        if (waiting[i] == 0)
            ready.push(i);
    std::vector<const TSchemaTable*> ordered;
    while (!ready.empty()) {
        const std::size_t next = ready.top();
        ready.pop();
        // A table is released once all its parents have been written. Tables on a cycle never
        // reach zero and are absent from the result.
        ordered.push_back(&schema.tables[next]);
        for (const std::size_t child : children[next])
            if (--waiting[child] == 0)
                ready.push(child);
    }
    return ordered;
}

namespace {

// The cast to unsigned char keeps std::tolower defined for bytes above 127; only ASCII letters
// change under the default locale.
std::string Lowered(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Columns every PostgreSQL table has already, which CREATE TABLE refuses.
bool IsPostgresSystemColumn(const std::string& name) {
    // Compared as the name is written, not lowered.
    static const std::set<std::string> system = {"tableoid", "xmin", "cmin",
                                                 "xmax",     "cmax", "ctid"};
    return system.contains(name);
}

class TChecker {
public:
    explicit TChecker(const TSchema& schema) : schema_(schema) {}

    // The order of the steps matters. First come name clashes within each table. Next every ref's
    // target is checked, because the steps after it dereference FindTable and FindColumn results
    // through refs of any table without testing them. Then each table's own links, then cycles
    // across tables, and last whether a country is read. The first problem throws, so only one is
    // reported.
    void Check() const {
        std::map<std::string, const TSchemaTable*> tables;
        for (const TSchemaTable& table : schema_.tables) {
            // Names are compared lowered, and the map keeps the first table of a name for the
            // message.
            const auto [found, added] = tables.emplace(Lowered(table.name), &table);
            if (!added)
                Fail(table.mark, Twins("table", *found->second, table));
            CheckNames(table);
        }
        // Every ref's target first: the links below follow refs of any table.
        for (const TSchemaTable& table : schema_.tables)
            for (const TSchemaColumn& column : table.columns)
                if (IsRef(column))
                    Target(table, column);
        for (const TSchemaTable& table : schema_.tables)
            CheckTable(table);
        CheckCycles();
        CheckCountriesRead();
    }

private:
    // Every refusal goes through here as a TSchemaError placed at FILE:LINE:COLUMN.
    [[noreturn]] void Fail(TSchemaMark mark, const std::string& message) const {
        throw TSchemaError(SchemaMessage(schema_.path, mark, message));
    }

    template <typename T>
    static std::string Twins(const std::string& what, const T& first, const T& second) {
        // Names equal as written mean a repeat; otherwise they matched only once lowered.
        if (first.name == second.name)
            return "the " + what + " " + second.name + " is given twice";
        return "the " + what + "s " + first.name + " and " + second.name +
               " differ only in letter case, which SQLite, MariaDB and SQL Server (and "
               "file systems blind to case) take for one name";
    }

    // Columns get the same case-blind duplicate check as tables. The first key column is
    // remembered, so a second one is refused at its own key mark and names the first.
    void CheckNames(const TSchemaTable& table) const {
        std::map<std::string, const TSchemaColumn*> names;
        const TSchemaColumn* key = nullptr;
        for (const TSchemaColumn& column : table.columns) {
            const auto [found, added] = names.emplace(Lowered(column.name), &column);
            if (!added)
                Fail(column.mark, Twins("column", *found->second, column));
            if (IsPostgresSystemColumn(column.name))
                Fail(column.mark, "the column name " + column.name +
                                      " is a system column of every PostgreSQL table; choose "
                                      "another");
            if (column.key) {
                if (key)
                    Fail(column.keyMark, "table " + table.name + " has its key in " + key->name +
                                             " already: a table has one key column");
                key = &column;
            }
        }
    }

    // The table whose people a field column's values are of: its own, or
    // with person: the row that ref's value comes from in the end, through
    // refs to refs and fields of a parent's person.
    const TSchemaTable& PersonTable(const TSchemaTable& table, const TSchemaColumn& column) const {
        // Without person, the field is of the row's own person.
        if (column.person.empty())
            return table;
        const TSchemaTable* at = &table;
        const TSchemaColumn* value = FindColumn(table, column.person);
        // Walks refs to refs from the named column to the column holding the value. If that column
        // is itself a person field, the people are that column's own, found by recursing on its
        // table. So a chain of person fields across tables ends at the table whose rows carry the
        // person.
        while (IsRef(*value)) {
            at = FindTable(schema_, value->refTable);
            value = FindColumn(*at, value->refColumn);
        }
        if (value->kind->PersonField(*value))
            return PersonTable(*at, *value);
        return *at;
    }

    // A table's people: {country: …} that no field of its people from an
    // address reads would change nothing.
    void CheckCountriesRead() const {
        // Collects every table whose people some column reads through a field that the country
        // decides, whether the column is that table's own or reaches it through person.
        std::set<const TSchemaTable*> read;
        for (const TSchemaTable& table : schema_.tables)
            for (const TSchemaColumn& column : table.columns)
                if (const std::optional<TField> field = column.kind->PersonField(column);
                    field && CountryDecides(*field))
                    read.insert(&PersonTable(table, column));
        // A table that sets people.country but is in no one's read set would gain nothing from it,
        // so it is refused.
        for (const TSchemaTable& table : schema_.tables)
            if (!table.people.country.empty() && !read.contains(&table))
                Fail(table.peopleMark,
                     "country changes nothing here: no column takes a field of the people of "
                     "table " +
                         table.name +
                         " from an address or its country (city, "
                         "telephone, national_id, bank_account, ...)");
    }

    void CheckTable(const TSchemaTable& table) const {
        // Per column: links (same_as, person, distinct_from, anchors), then key, then the kind's
        // own refusal of unique. The kind may answer with a message, which is raised at the unique
        // mark.
        for (const TSchemaColumn& column : table.columns) {
            CheckLinks(table, column);
            CheckKey(column);
            if (!column.unique)
                continue;
            if (const std::optional<std::string> refusal =
                    column.kind->UniqueRefusal(schema_, column))
                Fail(column.uniqueMark, *refusal);
        }
        // Both checks run only after the loop. CheckDistinctChains relies on CheckDistinct having
        // already confirmed, inside CheckLinks, that each distinct_from names a ref of this table.
        CheckAnchorCycles(table);
        CheckDistinctChains(table);
    }

    // The three failures are tried in order: unknown table, the table referring to itself, unknown
    // column. Check calls this for every ref before anything else.
    const TSchemaColumn& Target(const TSchemaTable& table, const TSchemaColumn& column) const {
        const TSchemaTable* parent = FindTable(schema_, column.refTable);
        if (!parent)
            Fail(column.kindMark, column.name + " refers to the table " + column.refTable +
                                      ", which the schema does not have");
        // Self-references are refused here. That is why ParentsFirst can skip them and CheckCycles
        // never meets one.
        if (parent->name == table.name)
            Fail(column.kindMark, "a cycle of references: " + table.name + " -> " + table.name);
        const TSchemaColumn* target = FindColumn(*parent, column.refColumn);
        if (!target)
            Fail(column.kindMark, column.name + " refers to " + column.refTable + "." +
                                      column.refColumn + ", a column the table does not have");
        return *target;
    }

    // The ref column of this table that draws the parent row `name` names.
    const TSchemaColumn& ParentRef(const TSchemaTable& table, const std::string& name,
                                   TSchemaMark mark, const std::string& key) const {
        // A missing name and a non-ref name each get their own message, naming the key as written
        // (same_as, person, distinct_from).
        const TSchemaColumn* ref = FindColumn(table, name);
        if (!ref)
            Fail(mark,
                 key + " names " + name + ", a column table " + table.name + " does not have");
        if (!IsRef(*ref))
            Fail(mark, key + " names " + name + ", which is not a ref column");
        return *ref;
    }

    void CheckLinks(const TSchemaTable& table, const TSchemaColumn& column) const {
        const TSchemaColumn* shared = nullptr;
        // same_as goes one level deep. Naming a column that has its own same_as is refused, and
        // the message points at the column at the end of that link.
        if (!column.sameAs.empty()) {
            shared = &ParentRef(table, column.sameAs, column.sameAsMark, "same_as");
            if (!shared->sameAs.empty())
                Fail(column.sameAsMark, "same_as names " + shared->sameAs +
                                            "'s own same_as; name " + shared->sameAs + " itself");
            // A ref sharing a parent row must refer to the same table as the ref it shares.
            if (IsRef(column) && column.refTable != shared->refTable)
                Fail(column.kindMark, column.name + " refers to " + column.refTable + ", but " +
                                          shared->name + " to " + shared->refTable +
                                          ": same_as shares a row of the same table");
        }
        if (!column.person.empty()) {
            ParentRef(table, column.person, column.personMark, "person");
            // A field taken from a parent's person cannot be unique; unique is only checked
            // against the row's own person.
            if (column.unique)
                Fail(column.uniqueMark, "unique: true takes a field of the row's own person, "
                                        "not a parent's");
        }
        if (!column.distinctFrom.empty())
            CheckDistinct(table, column);
        bool sharedUsed = false;
        // The call is written before `||`, so every anchor is checked even once the flag is set.
        // An anchor on the row itself returns nullptr, which counts as a match only when there is
        // no same_as.
        for (const TMomentAnchor& anchor : column.after)
            sharedUsed = (CheckAnchor(table, column, anchor, "after") == shared) || sharedUsed;
        for (const TMomentAnchor& anchor : column.before)
            sharedUsed = (CheckAnchor(table, column, anchor, "before") == shared) || sharedUsed;
        // Besides refs, only dates and times share a parent row: their anchors'.
        if (shared && !IsRef(column) && !sharedUsed)
            Fail(column.sameAsMark, "same_as on a date names the row of its after or before "
                                    "anchor: write after: " +
                                        shared->refTable + ".COLUMN");
    }

    // Checks one anchor of a date; returns the ref column whose parent row it
    // is on, or null for the row itself.
    const TSchemaColumn* CheckAnchor(const TSchemaTable& table, const TSchemaColumn& column,
                                     const TMomentAnchor& anchor, const std::string& key) const {
        // There are three cases: an anchor on the row itself, a prefix that resolves to no ref,
        // and a prefix that resolves to a ref. The middle case always fails, with the most telling
        // message it can give.
        const TSchemaColumn* earlier = nullptr;
        const TSchemaColumn* ref = AnchorRef(table, column, anchor);
        if (anchor.prefix.empty()) {
            earlier = FindColumn(table, anchor.column);
            if (!earlier)
                Fail(anchor.mark, key + " names " + anchor.column + ", a column table " +
                                      table.name + " does not have");
        } else if (!ref) {
            const TSchemaColumn* named = FindColumn(table, anchor.prefix);
            if (named)
                Fail(anchor.mark, key + " names " + anchor.Written() + ", but " + anchor.prefix +
                                      " is not a ref column");
            // The dereference holds because CheckLinks has already confirmed through ParentRef
            // that same_as names a ref of this table.
            if (!column.sameAs.empty())
                Fail(anchor.mark, key + " names a column of " + anchor.prefix + ", but same_as " +
                                      "picks a row of " +
                                      FindColumn(table, column.sameAs)->refTable);
            if (!FindTable(schema_, anchor.prefix))
                Fail(anchor.mark, key + " names " + anchor.Written() + ", but " + anchor.prefix +
                                      " is neither a ref column of table " + table.name +
                                      " nor a table");
            // The prefix names a table, but no ref of this table leads to it. The message says how
            // to name the row.
            Fail(anchor.mark, key + " names a column of " + anchor.prefix +
                                  ": name the ref column whose row it is (REF.COLUMN), or add "
                                  "same_as naming it");
        } else {
            // AnchorRef only returns a ref, and Target has checked it, so the parent table exists.
            const TSchemaTable& parent = *FindTable(schema_, ref->refTable);
            earlier = FindColumn(parent, anchor.column);
            if (!earlier)
                Fail(anchor.mark, key + " names " + anchor.Written() + ", a column " + parent.name +
                                      " does not have");
        }
        // `earlier` is set here, because every path that leaves it null has called Fail, which
        // does not return. An anchor that is a ref is judged by the column it finally takes its
        // values from.
        const TSchemaColumn& value = ValueColumn(schema_, *earlier);
        // A date may follow only dates; a timestamp may follow dates or timestamps.
        const bool date = column.kind->Time(column) == TTimeKind::Date;
        if (!(date ? IsDateLike(value) : IsTimeLike(value)))
            Fail(anchor.mark, key + " names " + anchor.Written() + ", which is not a " +
                                  (date ? "date" : "date or timestamp"));
        return ref;
    }

    // Keeping two refs apart needs them to pick rows from the same table, each drawing its own
    // row. A ref cannot be kept apart from itself, and unique, which deals out the parent rows, is
    // refused with it.
    void CheckDistinct(const TSchemaTable& table, const TSchemaColumn& column) const {
        const TSchemaColumn& other =
            ParentRef(table, column.distinctFrom, column.distinctFromMark, "distinct_from");
        const TSchemaMark mark = column.distinctFromMark;
        if (&other == &column)
            Fail(mark, "distinct_from names the column itself");
        if (other.refTable != column.refTable)
            Fail(mark, "distinct_from names " + other.name + ", which refers to " + other.refTable +
                           ", not " + column.refTable);
        if (!column.sameAs.empty() || !other.sameAs.empty())
            Fail(mark, "distinct_from keeps apart two refs that pick their own parent rows, "
                       "without same_as");
        if (column.unique)
            Fail(mark, "distinct_from does not go with unique: true, which deals out the "
                       "parent rows");
    }

    // Dates placed after or before dates of their own row must not come
    // round to themselves: one depth-first pass over the row's anchors.
    void CheckAnchorCycles(const TSchemaTable& table) const {
        // A depth-first search with three states. The map's operator[] creates a missing name as
        // New, its first enumerator. Meeting an Open column means the search has come back round
        // to a column still being explored.
        enum class TState { New, Open, Done };
        std::map<std::string, TState> state;
        const std::function<void(const TSchemaColumn&)> visit = [&](const TSchemaColumn& column) {
            state[column.name] = TState::Open;
            for (const std::vector<TMomentAnchor>* anchors : {&column.after, &column.before})
                for (const TMomentAnchor& anchor : *anchors) {
                    // Anchors on a parent row cannot loop within this row; missing names and ref
                    // columns are skipped too.
                    if (!anchor.prefix.empty())
                        continue;
                    const TSchemaColumn* next = FindColumn(table, anchor.column);
                    if (!next || IsRef(*next))
                        continue;
                    const TState seen = state[next->name];
                    // Example: a after b, and b before a. Visiting a opens it and visits b; b's
                    // anchor reaches a while a is still Open, which fails.
                    if (seen == TState::Open)
                        Fail(anchor.mark, "a cycle of after and before: " + next->name +
                                              " comes back to itself");
                    if (seen == TState::New)
                        visit(*next);
                }
            state[column.name] = TState::Done;
        };
        for (const TSchemaColumn& column : table.columns)
            if (state[column.name] == TState::New)
                visit(column);
    }

    // Follows each column's distinct_from chain. A chain with more steps than the table has
    // columns must repeat. With a distinct_from b and b distinct_from a in a two-column table,
    // steps 0 and 1 move a→b→a, and step 2 fails.
    void CheckDistinctChains(const TSchemaTable& table) const {
        for (const TSchemaColumn& column : table.columns) {
            const TSchemaColumn* at = &column;
            for (std::size_t step = 0; !at->distinctFrom.empty(); ++step) {
                if (step >= table.columns.size())
                    Fail(column.distinctFromMark,
                         "a cycle of distinct_from: " + column.name + " comes back to itself");
                at = FindColumn(table, at->distinctFrom);
            }
        }
    }

    void CheckKey(const TSchemaColumn& column) const {
        if (!column.key)
            return;
        // A key needs values that cannot repeat: either unique, or a kind whose values are
        // distinct by nature. It also cannot be null.
        if (!column.unique && !column.kind->Distinct(column))
            Fail(column.keyMark, "a key column is a sequence, a uuid, a pattern with "
                                 "{sequence} or a column with unique: true");
        if (column.nullRatio > 0)
            Fail(column.keyMark, "a key column cannot be null");
    }

    // One depth-first pass over the references, each table visited once,
    // from the tables in the file's order.
    void CheckCycles() const {
        // The same three-state search as the anchors, but iterative. Each TStep holds a table, its
        // parents, and the next one to try, so a deep chain of tables does not deepen the call
        // stack.
        enum class TState { New, Open, Done };
        const std::size_t count = schema_.tables.size();
        std::vector<TState> state(count, TState::New);
        // FindTable is not null here, because Target has checked every ref before CheckCycles
        // runs. A table referred to twice is listed twice, which is harmless once it is Done.
        const auto parentsOf = [&](std::size_t table) {
            std::vector<std::size_t> parents;
            for (const TSchemaColumn& column : schema_.tables[table].columns)
                if (IsRef(column))
                    parents.push_back(static_cast<std::size_t>(FindTable(schema_, column.refTable) -
                                                               schema_.tables.data()));
            return parents;
        };
        struct TStep {
            std::size_t table;
            std::vector<std::size_t> parents;
            std::size_t next = 0;
        };
        for (std::size_t start = 0; start < count; ++start) {
            if (state[start] != TState::New)
                continue;
            std::vector<TStep> path{{start, parentsOf(start)}};
            state[start] = TState::Open;
            while (!path.empty()) {
                TStep& step = path.back();
                if (step.next == step.parents.size()) {
                    state[step.table] = TState::Done;
                    path.pop_back();
                    continue;
                }
                const std::size_t parent = step.parents[step.next++];
                // A parent still on the path closes a cycle. Done parents are skipped, which keeps
                // each table's search to one pass.
                if (state[parent] == TState::Open)
                    FailCycle(path, parent);
                if (state[parent] == TState::New) {
                    state[parent] = TState::Open;
                    path.push_back({parent, parentsOf(parent)});
                }
            }
        }
    }

    // Reports only the loop itself: with path [a, b, c] and c referring back to b, the message is
    // "b -> c -> b", placed at b's mark.
    template <typename TPath>
    [[noreturn]] void FailCycle(const TPath& path, std::size_t back) const {
        std::string shown;
        std::size_t first = 0;
        while (path[first].table != back)
            ++first;
        for (std::size_t i = first; i < path.size(); ++i)
            shown += schema_.tables[path[i].table].name + " -> ";
        const TSchemaTable& table = schema_.tables[back];
        Fail(table.mark, "a cycle of references: " + shown + table.name);
    }

    const TSchema& schema_;
};

} // namespace

// The single check of a read schema: it returns normally or throws a TSchemaError for the first
// problem found.
void CheckSchema(const TSchema& schema) {
    TChecker(schema).Check();
}

} // namespace tavrinel::engine
