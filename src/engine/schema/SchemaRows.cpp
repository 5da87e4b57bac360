#include "SchemaRows.h"

#include "engine/model/UniqueOrder.h"
#include "kinds/Draws.h"
#include "kinds/Kind.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace tavrinel::engine {

namespace {

constexpr std::size_t None = std::numeric_limits<std::size_t>::max();
// Separate draws of one cell, so that adding null: never moves its values.
constexpr std::uint64_t NullDraw = 0x6e756c6cULL;
constexpr std::uint64_t ParentDraw = 0x706172656e74ULL;
constexpr std::uint64_t OrderDraw = 0x6f72646572ULL;

constexpr std::uint64_t Mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

std::uint64_t NameKey(std::string_view text) {
    std::uint64_t hash = 0xcbf29ce484222325ULL; // FNV-1a
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

Random CellRandom(std::uint64_t runKey, std::uint64_t columnKey, std::uint64_t row) {
    return Random(Mix(runKey ^ Mix(columnKey + Mix(row))));
}

std::uint64_t Scaled(std::uint64_t count, double scale) {
    const double scaled = std::round(double(count) * scale);
    if (!(scaled < 4.6e18))
        throw TRequestRefused("--count-scale makes a table of more than 4.6e18 rows");
    return std::max<std::uint64_t>(1, static_cast<std::uint64_t>(scaled));
}

} // namespace

class TSchemaRows::TTable {
public:
    TTable(std::size_t index, const TSchemaTable& declared, const TSchemaSettings& settings)
        : index_(index), declared_(declared), count_(Scaled(declared.count, settings.countScale)),
          runKey_(Mix(settings.seed ^ Mix(NameKey(declared.name)))), asOf_(settings.asOf) {
        for (const TSchemaColumn& column : declared.columns) {
            TColumnState state;
            state.declared = &column;
            state.key = NameKey(declared.name + "." + column.name);
            columns_.push_back(std::move(state));
        }
    }

    const TSchemaTable& Declared() const { return declared_; }
    std::uint64_t Count() const { return count_; }

    std::size_t ColumnIndex(const std::string& name) const {
        for (std::size_t i = 0; i < columns_.size(); ++i)
            if (columns_[i].declared->name == name)
                return i;
        return None;
    }

    // Ties the columns to their parents' tables, once every table exists.
    void Link(const std::vector<std::unique_ptr<TTable>>& tables) {
        const auto tableNamed = [&](const std::string& name) -> TTable* {
            for (const auto& table : tables)
                if (table->declared_.name == name)
                    return table.get();
            return nullptr;
        };
        for (TColumnState& column : columns_) {
            const TSchemaColumn& declared = *column.declared;
            if (!declared.sameAs.empty())
                column.sameAs = ColumnIndex(declared.sameAs);
            if (IsRef(declared)) {
                column.parent = tableNamed(declared.refTable);
                column.parentColumn = column.parent->ColumnIndex(declared.refColumn);
            }
            if (const std::optional<TField> field = declared.kind->PersonField(declared)) {
                if (declared.person.empty()) {
                    column.parent = this;
                    ownPeople_ = true;
                } else {
                    column.person = ColumnIndex(declared.person);
                    column.parent = tableNamed(columns_[column.person].declared->refTable);
                }
                column.personValue = column.parent->AddPersonField(*field);
            }
            if (!declared.after.empty()) {
                const std::size_t dot = declared.after.find('.');
                column.parent =
                    dot == std::string::npos ? this : tableNamed(declared.after.substr(0, dot));
                column.parentColumn = column.parent->ColumnIndex(
                    dot == std::string::npos ? declared.after : declared.after.substr(dot + 1));
            }
        }
    }

    // Unique orders and the scattering of Zipf's favourite parents; refuses
    // a column that cannot fill the table, and a unique one whose values
    // cannot cover it.
    void Prepare() {
        for (TColumnState& column : columns_) {
            const TSchemaColumn& declared = *column.declared;
            const std::string name = declared_.name + "." + declared.name;
            if (declared.zipf)
                column.order.emplace(column.parent->Count(), runKey_, TStream::UniqueField,
                                     column.key ^ OrderDraw);
            declared.kind->CheckRows(declared, count_, name);
            if (!declared.unique)
                continue;
            // A unique ref deals out its parent's rows (ParentRow).
            const std::uint64_t space =
                IsRef(declared) ? column.parent->Count() : declared.kind->UniqueSpace(declared);
            if (space == 0)
                continue;
            if (space < count_)
                throw TRequestRefused(name + " (unique: true) can take at most " +
                                      std::to_string(space) + " different values, fewer than " +
                                      "the table's " + std::to_string(count_) + " rows");
            column.order.emplace(space, runKey_, TStream::UniqueField, column.key ^ OrderDraw);
        }
    }

    // The person source, once every table has asked for its fields.
    void StartPeople(TSharedDatabase& database, const std::string& databaseName) {
        if (personFields_.empty())
            return;
        TRecordPlan plan;
        plan.people = declared_.people;
        plan.people.asOf = asOf_;
        for (const TField field : personFields_)
            plan.columns.push_back({field, std::string(InfoOf(field).key)});
        plan.seed = runKey_;
        plan.count = count_;
        for (const TColumnState& column : columns_) {
            const TSchemaColumn& declared = *column.declared;
            const std::optional<TField> field = declared.kind->PersonField(declared);
            if (field && declared.unique)
                AddUniqueField(plan.uniqueFields, InfoOf(*field).key);
        }
        people_ = std::make_unique<TPeopleValues>(database, std::move(plan), databaseName);
    }

    void Rows(std::uint64_t first, std::uint64_t last, TBlock& out, TRowScratch& scratch) const {
        // Tables whose people only their children read make them row by row.
        if (people_ && ownPeople_)
            people_->Make(scratch.tables[index_], first, last);
        for (std::uint64_t row = first; row < last; ++row) {
            for (std::size_t column = 0; column < columns_.size(); ++column) {
                const bool present = Cell(column, row, out.bytes, scratch);
                out.ends.push_back(static_cast<std::uint32_t>(out.bytes.size()));
                out.nulls.push_back(!present);
            }
        }
    }

    // Appends the value of `column` in row `row`; false, appending nothing, for null.
    bool Cell(std::size_t index, std::uint64_t row, std::string& out, TRowScratch& scratch) const;

private:
    class TTableCell;

    struct TColumnState {
        const TSchemaColumn* declared = nullptr;
        std::uint64_t key = 0;
        // Ref: the parent's table and column; Field: whose person; after:
        // the table and column of the earlier date.
        TTable* parent = nullptr;
        std::size_t parentColumn = None;
        std::size_t sameAs = None;
        std::size_t person = None;
        std::size_t personValue = None;
        std::optional<TUniqueOrder> order;
    };

    std::size_t AddPersonField(TField field) {
        for (std::size_t i = 0; i < personFields_.size(); ++i)
            if (personFields_[i] == field)
                return i;
        personFields_.push_back(field);
        return personFields_.size() - 1;
    }

    std::uint64_t ParentRow(std::size_t index, std::uint64_t row) const {
        const TColumnState& column = columns_[index];
        if (column.sameAs != None)
            return ParentRow(column.sameAs, row);
        if (column.declared->unique)
            return column.order->At(row);
        Random random = CellRandom(runKey_, column.key ^ ParentDraw, row);
        const std::uint64_t parents = column.parent->Count();
        if (column.declared->zipf)
            return column.order->At(ZipfRank(random, parents) - 1);
        return random.Below(parents);
    }

    const std::size_t index_;
    const TSchemaTable& declared_;
    const std::uint64_t count_;
    const std::uint64_t runKey_;
    const QDate asOf_;
    std::vector<TColumnState> columns_;
    std::vector<TField> personFields_;
    bool ownPeople_ = false;
    std::unique_ptr<TPeopleValues> people_;
};

// A cell of a table, its links answered from the table's columns.
class TSchemaRows::TTable::TTableCell final : public TCell {
public:
    TTableCell(const TTable& table, std::size_t index, std::uint64_t row, TRowScratch& scratch)
        : TCell(*table.columns_[index].declared, row,
                CellRandom(table.runKey_, table.columns_[index].key, row)),
          table_(table), column_(table.columns_[index]), index_(index), scratch_(scratch) {}

    std::optional<std::uint64_t> UniqueValue() const override {
        if (!column_.declared->unique || !column_.order)
            return std::nullopt;
        return column_.order->At(Row());
    }
    std::uint64_t RowKey() const override { return Mix(Row() + table_.runKey_ + column_.key); }
    std::string_view PersonValue() const override {
        const std::uint64_t personRow =
            column_.person == None ? Row() : table_.ParentRow(column_.person, Row());
        const TTable& people = *column_.parent;
        return people.people_->Value(scratch_.tables[people.index_], personRow,
                                     column_.personValue);
    }
    bool ParentCell(std::string& out) const override {
        return column_.parent->Cell(column_.parentColumn, table_.ParentRow(index_, Row()), out,
                                    scratch_);
    }
    bool EarlierCell(std::string& out) const override {
        const std::uint64_t earlierRow =
            column_.sameAs == None ? Row() : table_.ParentRow(column_.sameAs, Row());
        return column_.parent->Cell(column_.parentColumn, earlierRow, out, scratch_);
    }

private:
    const TTable& table_;
    const TColumnState& column_;
    const std::size_t index_;
    TRowScratch& scratch_;
};

bool TSchemaRows::TTable::Cell(std::size_t index, std::uint64_t row, std::string& out,
                               TRowScratch& scratch) const {
    const TColumnState& column = columns_[index];
    const TSchemaColumn& declared = *column.declared;
    if (declared.nullRatio > 0) {
        Random draw = CellRandom(runKey_, column.key ^ NullDraw, row);
        if (Unit(draw) < declared.nullRatio)
            return false;
    }
    const TTableCell cell(*this, index, row, scratch);
    return declared.kind->Cell(cell, out);
}

namespace {

// Tables in the file's order, each moved after the tables it refers to.
std::vector<const TSchemaTable*> ParentsFirst(const TSchema& schema) {
    std::vector<const TSchemaTable*> ordered;
    const auto placed = [&](const std::string& name) {
        return std::any_of(ordered.begin(), ordered.end(),
                           [&](const TSchemaTable* table) { return table->name == name; });
    };
    while (ordered.size() < schema.tables.size()) {
        for (const TSchemaTable& table : schema.tables) {
            if (placed(table.name))
                continue;
            const bool ready =
                std::all_of(table.columns.begin(), table.columns.end(), [&](const auto& column) {
                    return !IsRef(column) || placed(column.refTable);
                });
            if (ready) {
                ordered.push_back(&table);
                break;
            }
        }
    }
    return ordered;
}

bool CanBeNull(const TSchema& schema, const TSchemaTable& table, const TSchemaColumn& column) {
    if (column.nullRatio > 0)
        return true;
    if (IsRef(column)) {
        const TSchemaTable& parent = *FindTable(schema, column.refTable);
        return CanBeNull(schema, parent, *FindColumn(parent, column.refColumn));
    }
    if (column.after.empty())
        return false;
    const std::size_t dot = column.after.find('.');
    if (dot == std::string::npos)
        return CanBeNull(schema, table, *FindColumn(table, column.after));
    const TSchemaTable& parent = *FindTable(schema, column.after.substr(0, dot));
    return CanBeNull(schema, parent, *FindColumn(parent, column.after.substr(dot + 1)));
}

TTableColumn SqlColumnOf(const TSchema& schema, const TSchemaTable& table,
                         const TSchemaColumn& column) {
    TTableColumn sql;
    sql.name = column.name;
    const TSchemaColumn& value = ValueColumn(schema, column);
    value.kind->SqlType(value, sql);
    sql.notNull = !CanBeNull(schema, table, column);
    sql.primaryKey = column.key;
    sql.unique = column.unique;
    if (IsRef(column) && column.sameAs.empty()) {
        const TSchemaTable& parent = *FindTable(schema, column.refTable);
        if (FindColumn(parent, column.refColumn)->key) {
            sql.referencesTable = column.refTable;
            sql.referencesColumn = column.refColumn;
        }
    }
    return sql;
}

} // namespace

TSchemaRows::TSchemaRows(TSharedDatabase& database, const TSchema& schema,
                         const TSchemaSettings& settings, const std::string& databaseName) {
    for (const TSchemaTable* table : ParentsFirst(schema)) {
        tables_.push_back(std::make_unique<TTable>(tables_.size(), *table, settings));
        TTableShape shape;
        shape.name = table->name;
        shape.count = tables_.back()->Count();
        for (const TSchemaColumn& column : table->columns)
            shape.columns.push_back(SqlColumnOf(schema, *table, column));
        shapes_.push_back(std::move(shape));
    }
    for (const auto& table : tables_)
        table->Link(tables_);
    for (const auto& table : tables_)
        table->Prepare();
    for (const auto& table : tables_) {
        try {
            table->StartPeople(database, databaseName);
        } catch (const TRunError& error) {
            throw TRunError("table " + table->Declared().name + ": " + error.what());
        }
    }
}

TSchemaRows::~TSchemaRows() = default;

void TSchemaRows::Rows(std::size_t table, std::uint64_t first, std::uint64_t last, TBlock& out,
                       TRowScratch& scratch) const {
    scratch.tables.resize(tables_.size());
    tables_[table]->Rows(first, last, out, scratch);
}

} // namespace tavrinel::engine
