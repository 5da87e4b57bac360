// What ties a schema's tables together, checked once the file is read, and
// the lookups of tables and columns by name that the run shares.

#include "SchemaFile.h"
#include "kinds/Kind.h"

#include <optional>
#include <set>

namespace tavrinel::engine {

const TSchemaTable* FindTable(const TSchema& schema, const std::string& name) {
    for (const TSchemaTable& table : schema.tables)
        if (table.name == name)
            return &table;
    return nullptr;
}

const TSchemaColumn* FindColumn(const TSchemaTable& table, const std::string& name) {
    for (const TSchemaColumn& column : table.columns)
        if (column.name == name)
            return &column;
    return nullptr;
}

bool IsRef(const TSchemaColumn& column) {
    return column.kind->Refers();
}

const TSchemaColumn& ValueColumn(const TSchema& schema, const TSchemaColumn& column) {
    const TSchemaColumn* at = &column;
    // Checked schemas have no cycles; the bound keeps an unchecked one finite.
    for (std::size_t step = 0; IsRef(*at) && step <= schema.tables.size(); ++step) {
        const TSchemaTable* table = FindTable(schema, at->refTable);
        const TSchemaColumn* next = table ? FindColumn(*table, at->refColumn) : nullptr;
        if (!next)
            break;
        at = next;
    }
    return *at;
}

bool IsDateLike(const TSchemaColumn& column) {
    return column.kind->Time(column) == TTimeKind::Date;
}

bool IsTimeLike(const TSchemaColumn& column) {
    return column.kind->Time(column) != TTimeKind::None;
}

namespace {

class TChecker {
public:
    explicit TChecker(const TSchema& schema) : schema_(schema) {}

    void Check() const {
        std::set<std::string> tables;
        for (const TSchemaTable& table : schema_.tables) {
            if (!tables.insert(table.name).second)
                Fail(table.mark, "the table " + table.name + " is given twice");
            CheckTable(table);
        }
        for (const TSchemaTable& table : schema_.tables)
            CheckCycles(table, {});
    }

private:
    [[noreturn]] void Fail(TSchemaMark mark, const std::string& message) const {
        throw TSchemaError(SchemaMessage(schema_.path, mark, message));
    }

    void CheckTable(const TSchemaTable& table) const {
        std::set<std::string> names;
        const TSchemaColumn* key = nullptr;
        for (const TSchemaColumn& column : table.columns) {
            if (!names.insert(column.name).second)
                Fail(column.mark, "the column " + column.name + " is given twice");
            if (column.key) {
                if (key)
                    Fail(column.keyMark, "table " + table.name + " has its key in " + key->name +
                                             " already: a table has one key column");
                key = &column;
            }
        }
        for (const TSchemaColumn& column : table.columns) {
            CheckLinks(table, column);
            CheckKey(column);
            if (!column.unique)
                continue;
            if (const std::optional<std::string> refusal =
                    column.kind->UniqueRefusal(schema_, column))
                Fail(column.uniqueMark, *refusal);
        }
        for (const TSchemaColumn& column : table.columns)
            CheckAfterChain(table, column);
    }

    const TSchemaColumn& Target(const TSchemaTable& table, const TSchemaColumn& column) const {
        const TSchemaTable* parent = FindTable(schema_, column.refTable);
        if (!parent)
            Fail(column.kindMark, column.name + " refers to the table " + column.refTable +
                                      ", which the schema does not have");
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
        const TSchemaColumn* ref = FindColumn(table, name);
        if (!ref)
            Fail(mark,
                 key + " names " + name + ", a column table " + table.name + " does not have");
        if (!IsRef(*ref))
            Fail(mark, key + " names " + name + ", which is not a ref column");
        return *ref;
    }

    void CheckLinks(const TSchemaTable& table, const TSchemaColumn& column) const {
        if (IsRef(column))
            Target(table, column);
        std::string parentTable;
        if (!column.sameAs.empty()) {
            const TSchemaColumn& ref =
                ParentRef(table, column.sameAs, column.sameAsMark, "same_as");
            if (!ref.sameAs.empty())
                Fail(column.sameAsMark, "same_as names " + ref.sameAs + "'s own same_as; name " +
                                            ref.sameAs + " itself");
            parentTable = ref.refTable;
            if (IsRef(column) && column.refTable != parentTable)
                Fail(column.kindMark, column.name + " refers to " + column.refTable + ", but " +
                                          ref.name + " to " + parentTable +
                                          ": same_as shares a row of the same table");
        }
        if (!column.person.empty()) {
            ParentRef(table, column.person, column.personMark, "person");
            if (column.unique)
                Fail(column.uniqueMark, "unique: true takes a field of the row's own person, "
                                        "not a parent's");
        }
        // Besides refs, only dates and times share a parent row: the one after follows.
        if (!column.after.empty())
            CheckAfter(table, column, parentTable);
        else if (!column.sameAs.empty() && !IsRef(column))
            Fail(column.sameAsMark, "same_as on a date goes with after: TABLE.COLUMN");
    }

    void CheckAfter(const TSchemaTable& table, const TSchemaColumn& column,
                    const std::string& parentTable) const {
        const std::size_t dot = column.after.find('.');
        const TSchemaColumn* earlier = nullptr;
        if (dot == std::string::npos) {
            if (!parentTable.empty())
                Fail(column.afterMark, "with same_as, after names a column of the parent row: " +
                                           parentTable + ".COLUMN");
            earlier = FindColumn(table, column.after);
            if (!earlier)
                Fail(column.afterMark, "after names " + column.after + ", a column table " +
                                           table.name + " does not have");
        } else {
            const std::string tableName = column.after.substr(0, dot);
            if (parentTable.empty())
                Fail(column.afterMark, "after names a column of " + tableName +
                                           ": add same_as naming the ref column whose row it is");
            if (tableName != parentTable)
                Fail(column.afterMark, "after names a column of " + tableName + ", but same_as " +
                                           "picks a row of " + parentTable);
            earlier = FindColumn(*FindTable(schema_, parentTable), column.after.substr(dot + 1));
            if (!earlier)
                Fail(column.afterMark, "after names " + column.after + ", a column " + parentTable +
                                           " does not have");
        }
        const TSchemaColumn& value = ValueColumn(schema_, *earlier);
        const bool date = column.kind->Time(column) == TTimeKind::Date;
        if (!(date ? IsDateLike(value) : IsTimeLike(value)))
            Fail(column.afterMark, "after names " + column.after + ", which is not a " +
                                       (date ? "date" : "date or timestamp"));
    }

    // A date after a date of its own row, after …, must not come round to itself.
    void CheckAfterChain(const TSchemaTable& table, const TSchemaColumn& column) const {
        std::set<std::string> seen{column.name};
        const TSchemaColumn* at = &column;
        while (!at->after.empty() && at->after.find('.') == std::string::npos) {
            at = FindColumn(table, at->after);
            if (!at || IsRef(*at))
                return;
            if (!seen.insert(at->name).second)
                Fail(column.afterMark, "a cycle of after: " + column.name + " comes after itself");
        }
    }

    void CheckKey(const TSchemaColumn& column) const {
        if (!column.key)
            return;
        if (!column.unique && !column.kind->Distinct(column))
            Fail(column.keyMark, "a key column is a sequence, a uuid, a pattern with "
                                 "{sequence} or a column with unique: true");
        if (column.nullRatio > 0)
            Fail(column.keyMark, "a key column cannot be null");
    }

    void CheckCycles(const TSchemaTable& table, std::vector<std::string> path) const {
        for (const std::string& name : path)
            if (name == table.name) {
                std::string shown;
                for (const std::string& step : path)
                    shown += step + " -> ";
                Fail(table.mark, "a cycle of references: " + shown + table.name);
            }
        path.push_back(table.name);
        for (const TSchemaColumn& column : table.columns)
            if (IsRef(column))
                CheckCycles(*FindTable(schema_, column.refTable), path);
    }

private:
    const TSchema& schema_;
};

} // namespace

void CheckSchema(const TSchema& schema) {
    TChecker(schema).Check();
}

} // namespace tavrinel::engine
