#include "SchemaRows.h"

#include "engine/model/Calendar.h"
#include "engine/model/UniqueOrder.h"
#include "identity/Identity.h"
#include "kinds/Draws.h"
#include "kinds/Kind.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <tuple>

namespace tavrinel::engine {

namespace {

constexpr std::size_t None = std::numeric_limits<std::size_t>::max();
// Separate draws of one cell, so that adding null: never moves its values.
constexpr std::uint64_t NullDraw = 0x6e756c6cULL;
constexpr std::uint64_t ParentDraw = 0x706172656e74ULL;
constexpr std::uint64_t OrderDraw = 0x6f72646572ULL;
// The parent row a distinct_from ref takes when its first pick is taken.
constexpr std::uint64_t DistinctDraw = 0x64697374696e6374ULL;
// A Zipf pick that lands on the other ref's row is drawn again this often
// before the rows are dealt uniformly among the rest.
constexpr int DistinctRedraws = 16;
// More cells than this behind one value (dates after dates through many
// parents multiply) would stall the run: such a schema is refused.
constexpr std::uint64_t MostCellsPerValue = 1'000'000;
// The routes to other tables' people a table's rows gather in advance; past
// it, the rest are made one by one.
constexpr std::size_t MostPersonRoutes = 256;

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

std::string Shown(double number) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", number);
    return text;
}

} // namespace

class TSchemaRows::TTable {
public:
    TTable(std::size_t index, const TSchemaTable& declared, const TSchemaSettings& settings,
           const std::string& path)
        : index_(index), declared_(declared), path_(path), count_(Scaled(settings.countScale)),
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
    std::size_t Columns() const { return columns_.size(); }

    std::size_t ColumnIndex(const std::string& name) const {
        for (std::size_t i = 0; i < columns_.size(); ++i)
            if (columns_[i].declared->name == name)
                return i;
        return None;
    }

    // Ties the columns to their parents' tables; the parents are linked already.
    void Link(const std::map<std::string, TTable*>& tables) {
        const auto parentOf = [&](const TSchemaColumn& ref) {
            TTable* parent = tables.at(ref.refTable);
            return std::pair{parent, parent->ColumnIndex(ref.refColumn)};
        };
        for (TColumnState& column : columns_) {
            const TSchemaColumn& declared = *column.declared;
            if (!declared.sameAs.empty())
                column.sameAs = ColumnIndex(declared.sameAs);
            if (!declared.distinctFrom.empty())
                column.distinctFrom = ColumnIndex(declared.distinctFrom);
            if (IsRef(declared))
                std::tie(column.parent, column.parentColumn) = parentOf(declared);
            if (const std::optional<TField> field = declared.kind->PersonField(declared)) {
                if (declared.person.empty()) {
                    column.personTable = this;
                    ownPeople_ = true;
                } else {
                    column.person = ColumnIndex(declared.person);
                    const auto [parent, at] = parentOf(*columns_[column.person].declared);
                    column.personHops.push_back({this, column.person});
                    parent->FollowPerson(at, column);
                }
                column.personValue = column.personTable->AddPersonField(*field);
            }
            for (const std::vector<TMomentAnchor>* anchors : {&declared.after, &declared.before})
                for (const TMomentAnchor& anchor : *anchors) {
                    TAnchorLink link;
                    if (const TSchemaColumn* ref = AnchorRef(declared_, declared, anchor)) {
                        link.ref = ColumnIndex(ref->name);
                        link.table = tables.at(ref->refTable);
                    } else {
                        link.table = this;
                    }
                    link.column = link.table->ColumnIndex(anchor.column);
                    column.anchors.push_back(link);
                }
        }
    }

    // What the run works out once every table is linked: which cells can be
    // null, and which other tables' people a row asks for. Parents first.
    void Settle() {
        for (std::size_t i = 0; i < columns_.size(); ++i)
            Settle(i);
        for (const TColumnState& column : columns_)
            for (const TPersonRoute& route : column.routes)
                if (!route.hops.empty() && personRoutes_.size() < MostPersonRoutes &&
                    std::find(personRoutes_.begin(), personRoutes_.end(), route) ==
                        personRoutes_.end())
                    personRoutes_.push_back(route);
    }

    bool MayBeNull(std::size_t index) const { return columns_[index].mayBeNull; }

    // Unique orders and the scattering of Zipf's favourite parents; refuses
    // a column that cannot fill the table, a unique one whose values cannot
    // cover it, and dates that can fall before the year 1.
    void Prepare() {
        for (TColumnState& column : columns_) {
            const TSchemaColumn& declared = *column.declared;
            if (declared.zipf)
                column.order.emplace(column.parent->Count(), runKey_, TStream::UniqueField,
                                     column.key ^ OrderDraw);
            if (const std::optional<std::string> refusal =
                    declared.kind->RowsRefusal(declared, count_))
                Fail(declared.mark, declared_.name + "." + declared.name + ": " + *refusal);
            if (column.distinctFrom != None && column.parent->Count() < 2)
                Fail(declared.distinctFromMark, "distinct_from needs at least 2 rows in " +
                                                    declared.refTable + ", which has " +
                                                    std::to_string(column.parent->Count()));
            if (declared.Anchored())
                CheckYears(column);
            if (!declared.unique)
                continue;
            // A unique ref deals out its parent's rows (ParentRow).
            const std::uint64_t space =
                IsRef(declared) ? column.parent->Count() : declared.kind->UniqueSpace(declared);
            if (space == 0)
                continue;
            if (space < count_)
                Fail(declared.uniqueMark,
                     declared_.name + "." + declared.name + " (unique: true) can take at most " +
                         std::to_string(space) + " different values, fewer than the table's " +
                         std::to_string(count_) + " rows");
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
        GatherParentPeople(first, last, scratch);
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

    // A step from a row to its parent row, through a ref column of `table`.
    struct THop {
        const TTable* table = nullptr;
        std::size_t column = None;
        bool operator==(const THop&) const = default;
    };
    // The people of `people` a row reaches through `hops`.
    struct TPersonRoute {
        std::vector<THop> hops;
        const TTable* people = nullptr;
        bool operator==(const TPersonRoute&) const = default;
    };
    // A date's anchor: column `column` of `table`, in the row itself or,
    // through the ref column `ref` of this table, in the parent row.
    struct TAnchorLink {
        std::size_t ref = None;
        const TTable* table = nullptr;
        std::size_t column = None;
    };

    struct TColumnState {
        const TSchemaColumn* declared = nullptr;
        std::uint64_t key = 0;
        // Ref: the parent's table and column.
        TTable* parent = nullptr;
        std::size_t parentColumn = None;
        std::size_t sameAs = None;
        std::size_t distinctFrom = None;
        // Field: the ref column `person` names, and the way from the row to
        // the row whose person the field is of, in `personTable`.
        std::size_t person = None;
        std::vector<THop> personHops;
        TTable* personTable = nullptr;
        std::size_t personValue = None;
        std::vector<TAnchorLink> anchors;
        std::optional<TUniqueOrder> order;
        // Settled: whether the cell can be null, the people it reads, how many
        // cells one of its values takes, its earliest moment in seconds.
        bool settled = false;
        bool mayBeNull = false;
        std::vector<TPersonRoute> routes;
        std::uint64_t cells = 1;
        std::int64_t earliest = 0;
    };

    [[noreturn]] void Fail(TSchemaMark mark, const std::string& message) const {
        throw TSchemaError(SchemaMessage(path_, mark, message));
    }

    std::uint64_t Scaled(double scale) const {
        const double scaled = std::round(double(declared_.count) * scale);
        if (!(scaled <= double(MostRows)))
            Fail(declared_.countMark, "count " + std::to_string(declared_.count) +
                                          " times the count scale " + Shown(scale) + " is " +
                                          Shown(scaled) + " rows, more than " +
                                          std::to_string(MostRows));
        return std::max<std::uint64_t>(1, static_cast<std::uint64_t>(scaled));
    }

    std::size_t AddPersonField(TField field) {
        for (std::size_t i = 0; i < personFields_.size(); ++i)
            if (personFields_[i] == field)
                return i;
        personFields_.push_back(field);
        return personFields_.size() - 1;
    }

    // `person` on a ref names the row that ref's value comes from in the end:
    // through refs to refs, and through a field of a parent's person to that
    // person. This table's column `at` is where the way has got to.
    void FollowPerson(std::size_t at, TColumnState& field) {
        const TColumnState& column = columns_[at];
        if (column.parent) {
            field.personHops.push_back({this, at});
            return column.parent->FollowPerson(column.parentColumn, field);
        }
        if (!column.personHops.empty()) {
            field.personHops.insert(field.personHops.end(), column.personHops.begin(),
                                    column.personHops.end());
            field.personTable = column.personTable;
            return;
        }
        field.personTable = this;
    }

    // The routes from a parent row, as routes from the row `hop` leads from.
    static std::vector<TPersonRoute> Through(const THop* hop, std::vector<TPersonRoute> routes) {
        if (hop)
            for (TPersonRoute& route : routes)
                route.hops.insert(route.hops.begin(), *hop);
        return routes;
    }

    void Settle(std::size_t index) {
        TColumnState& column = columns_[index];
        if (column.settled)
            return;
        column.settled = true;
        const TSchemaColumn& declared = *column.declared;
        bool mayBeNull = declared.nullRatio > 0;
        std::vector<TPersonRoute> routes;
        std::uint64_t cells = 1;
        const auto reads = [&](const TTable& table, std::size_t at, const THop* hop) {
            const TColumnState& read = table.columns_[at];
            cells = std::min(MostCellsPerValue + 1, cells + read.cells);
            for (TPersonRoute& route : Through(hop, read.routes))
                if (routes.size() < MostPersonRoutes &&
                    std::find(routes.begin(), routes.end(), route) == routes.end())
                    routes.push_back(std::move(route));
            return read.mayBeNull;
        };
        // What follows a NULL reference is NULL: such a ref's cell is made first.
        const auto refMayBeNull = [&](std::size_t ref) {
            Settle(ref);
            if (!columns_[ref].mayBeNull)
                return false;
            reads(*this, ref, nullptr);
            return true;
        };
        for (const std::size_t link : {column.sameAs, column.person})
            if (link != None)
                mayBeNull = refMayBeNull(link) || mayBeNull;
        if (column.parent) {
            const THop hop{this, index};
            mayBeNull = reads(*column.parent, column.parentColumn, &hop) || mayBeNull;
        }
        if (column.personTable)
            routes.push_back({column.personHops, column.personTable});
        for (std::size_t i = 0; i < column.anchors.size(); ++i) {
            const TAnchorLink& anchor = column.anchors[i];
            bool anchorNull = false;
            std::optional<THop> hop;
            if (anchor.ref != None) {
                anchorNull = refMayBeNull(anchor.ref);
                hop = THop{this, anchor.ref};
            } else {
                Settle(anchor.column);
            }
            anchorNull = reads(*anchor.table, anchor.column, hop ? &*hop : nullptr) || anchorNull;
            // A null after anchor makes the date null; a null before one bounds nothing.
            mayBeNull = (i < declared.after.size() && anchorNull) || mayBeNull;
        }
        if (cells > MostCellsPerValue)
            Fail(declared.mark, declared_.name + "." + declared.name +
                                    ": a value takes more than " +
                                    std::to_string(MostCellsPerValue) +
                                    " other values to make, its dates following dates through "
                                    "too many parent rows; anchor it on fewer");
        column.mayBeNull = mayBeNull;
        column.routes = std::move(routes);
        column.cells = cells;
        column.earliest = Earliest(column);
    }

    // The earliest second the column's values can be, when they are dates
    // or times.
    std::int64_t Earliest(const TColumnState& column) const {
        const TSchemaColumn& declared = *column.declared;
        if (column.parent)
            return column.parent->columns_[column.parentColumn].earliest;
        if (!IsTimeLike(declared))
            return 0;
        if (column.personTable)
            return DayOfDate(TBirthDateDrawer(column.personTable->declared_.people.ages, asOf_)
                                 .Earliest()) *
                   SecondsPerDay;
        const std::int64_t unit = IsDateLike(declared) ? SecondsPerDay : 1;
        if (!declared.Anchored())
            return declared.low * unit;
        std::optional<std::int64_t> earliest;
        if (declared.hasLow)
            earliest = declared.low * unit;
        for (std::size_t i = 0; i < declared.after.size(); ++i) {
            const TAnchorLink& anchor = column.anchors[i];
            earliest = std::max(earliest.value_or(INT64_MIN),
                                anchor.table->columns_[anchor.column].earliest);
        }
        if (earliest)
            return *earliest;
        // Before anchors alone: the earliest of them, less within_days.
        std::int64_t high =
            declared.hasHigh ? declared.high * unit : DayOfDate(asOf_) * SecondsPerDay;
        for (std::size_t i = declared.after.size(); i < column.anchors.size(); ++i) {
            const TAnchorLink& anchor = column.anchors[i];
            high = std::min(high, anchor.table->columns_[anchor.column].earliest);
        }
        return high - *declared.within * unit;
    }

    void CheckYears(const TColumnState& column) const {
        constexpr std::int64_t FirstDay = -719162; // 0001-01-01
        if (column.earliest >= FirstDay * SecondsPerDay)
            return;
        const TSchemaColumn& declared = *column.declared;
        Fail(declared.mark, declared_.name + "." + declared.name +
                                " can fall before the year 1: its before anchors can be that "
                                "early less within_days; give from, or fewer within_days");
    }

    // Makes at once, on this thread, the people of other tables that rows
    // [first, last) take fields of, rather than one by one as cells ask.
    void GatherParentPeople(std::uint64_t first, std::uint64_t last, TRowScratch& scratch) const {
        if (personRoutes_.empty())
            return;
        std::vector<std::pair<const TTable*, std::vector<std::uint64_t>>> wanted;
        for (const TPersonRoute& route : personRoutes_) {
            auto found = std::find_if(wanted.begin(), wanted.end(), [&](const auto& entry) {
                return entry.first == route.people;
            });
            if (found == wanted.end())
                found = wanted.insert(wanted.end(), {route.people, {}});
            for (std::uint64_t row = first; row < last; ++row) {
                std::uint64_t at = row;
                for (const THop& hop : route.hops)
                    at = hop.table->ParentRow(hop.column, at);
                found->second.push_back(at);
            }
        }
        for (auto& [table, rows] : wanted) {
            std::sort(rows.begin(), rows.end());
            rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
            table->people_->MakeSome(scratch.tables[table->index_], std::move(rows));
        }
    }

    std::uint64_t ParentRow(std::size_t index, std::uint64_t row) const {
        const TColumnState& column = columns_[index];
        if (column.sameAs != None)
            return ParentRow(column.sameAs, row);
        if (column.declared->unique)
            return column.order->At(row);
        Random random = CellRandom(runKey_, column.key ^ ParentDraw, row);
        const std::uint64_t parents = column.parent->Count();
        const std::uint64_t pick = column.declared->zipf
                                       ? column.order->At(ZipfRank(random, parents) - 1)
                                       : random.Below(parents);
        if (column.distinctFrom == None)
            return pick;
        const std::uint64_t taken = ParentRow(column.distinctFrom, row);
        if (pick != taken)
            return pick;
        Random again = CellRandom(runKey_, column.key ^ DistinctDraw, row);
        if (column.declared->zipf)
            for (int attempt = 0; attempt < DistinctRedraws; ++attempt)
                if (const std::uint64_t next = column.order->At(ZipfRank(again, parents) - 1);
                    next != taken)
                    return next;
        const std::uint64_t other = again.Below(parents - 1);
        return other >= taken ? other + 1 : other;
    }

    // Whether ref column `index` is null in row `row`.
    bool RefIsNull(std::size_t index, std::uint64_t row, TRowScratch& scratch) const {
        if (!columns_[index].mayBeNull)
            return false;
        std::string value;
        return !Cell(index, row, value, scratch);
    }

    const std::size_t index_;
    const TSchemaTable& declared_;
    const std::string& path_;
    const std::uint64_t count_;
    const std::uint64_t runKey_;
    const QDate asOf_;
    std::vector<TColumnState> columns_;
    std::vector<TField> personFields_;
    bool ownPeople_ = false;
    std::vector<TPersonRoute> personRoutes_;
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
        std::uint64_t personRow = Row();
        for (const THop& hop : column_.personHops)
            personRow = hop.table->ParentRow(hop.column, personRow);
        const TTable& people = *column_.personTable;
        return people.people_->Value(scratch_.tables[people.index_], personRow,
                                     column_.personValue);
    }
    bool ParentCell(std::string& out) const override {
        return column_.parent->Cell(column_.parentColumn, table_.ParentRow(index_, Row()), out,
                                    scratch_);
    }
    bool AnchorCell(std::size_t anchor, std::string& out) const override {
        const TAnchorLink& link = column_.anchors[anchor];
        std::uint64_t row = Row();
        if (link.ref != None) {
            if (table_.RefIsNull(link.ref, row, scratch_))
                return false;
            row = table_.ParentRow(link.ref, row);
        }
        return link.table->Cell(link.column, row, out, scratch_);
    }
    std::int64_t AsOfDay() const override { return DayOfDate(table_.asOf_); }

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
    for (const std::size_t link : {column.sameAs, column.person})
        if (link != None && RefIsNull(link, row, scratch))
            return false;
    const TTableCell cell(*this, index, row, scratch);
    return declared.kind->Cell(cell, out);
}

namespace {

TTableColumn SqlColumnOf(const TSchema& schema, const TSchemaColumn& column,
                         std::uint64_t valueRows, bool notNull) {
    TTableColumn sql;
    sql.name = column.name;
    const TSchemaColumn& value = ValueColumn(schema, column);
    value.kind->SqlType(value, sql);
    sql.textBound = value.kind->TextBound(value, valueRows);
    sql.spaceTwins = value.kind->SpaceTwins(value);
    sql.notNull = notNull;
    sql.primaryKey = column.key;
    sql.unique = column.unique;
    sql.declaredAt = SchemaPlace(schema.path, column.mark);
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
    std::map<std::string, TTable*> named;
    for (const TSchemaTable* table : ParentsFirst(schema)) {
        tables_.push_back(std::make_unique<TTable>(tables_.size(), *table, settings, schema.path));
        named[table->name] = tables_.back().get();
    }
    for (const auto& table : tables_)
        table->Link(named);
    for (const auto& table : tables_)
        table->Settle();
    for (const auto& table : tables_)
        table->Prepare();
    for (const auto& table : tables_) {
        const TSchemaTable& declared = table->Declared();
        TTableShape shape;
        shape.name = declared.name;
        shape.count = table->Count();
        for (std::size_t i = 0; i < declared.columns.size(); ++i) {
            const TSchemaColumn& column = declared.columns[i];
            // A ref's text is as long as the values of the table it ends at.
            const TTable* valueTable = table.get();
            for (const TSchemaColumn* at = &column; IsRef(*at);) {
                valueTable = named.at(at->refTable);
                at = FindColumn(valueTable->Declared(), at->refColumn);
            }
            shape.columns.push_back(
                SqlColumnOf(schema, column, valueTable->Count(), !table->MayBeNull(i)));
        }
        shapes_.push_back(std::move(shape));
    }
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
