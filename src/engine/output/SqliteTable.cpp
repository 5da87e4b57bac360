#include "SqliteTable.h"

#include <algorithm>
#include <charconv>

namespace tavrinel::engine {

namespace {

std::string Joined(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : ", ") + name;
    return joined;
}

std::vector<std::string> Names(const std::vector<TTableColumn>& columns) {
    std::vector<std::string> names;
    for (const TTableColumn& column : columns)
        names.push_back(column.name);
    return names;
}

// Takes a copy so both sides can be sorted, which makes the Append check ignore column order.
std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TSqliteTableWriter::TSqliteTableWriter(const std::string& path, const std::string& table,
                                       const std::vector<TTableColumn>& columns,
                                       TExistingTable existing, const std::string& shownPath)
    : shownPath_(shownPath.empty() ? path : shownPath), columns_(columns) {
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // sqlite3_open_v2 can return a handle even when it fails, so the handle is stored before rc is
    // checked and Fail can report sqlite3_errmsg from it.
    db_.reset(raw);
    if (rc != SQLITE_OK)
        Fail("cannot be opened");
    // The rows go into a temporary copy that replaces the file only once
    // complete, so a crash midway loses nothing: no syncing is needed, and the
    // journal only has to serve a rollback, which memory does.
    Execute("PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY;"
            "PRAGMA locking_mode = EXCLUSIVE;");
    Execute("BEGIN");
    // open_ is set only after BEGIN succeeds, so the destructor rolls back only a transaction that
    // was begun.
    open_ = true;
    PrepareTable(table, existing);
    // One placeholder per column: three columns give "(?, ?, ?)" after the insert head.
    const std::string sql = InsertHead(TSqlDialect::Sqlite, table, columns_) + "(" + [&] {
        std::string marks;
        for (std::size_t i = 0; i < columns_.size(); ++i)
            marks += i == 0 ? "?" : ", ?";
        return marks;
    }() + ")";
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_.get(), sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        Fail("cannot be written");
    insert_.reset(statement);
}

TSqliteTableWriter::~TSqliteTableWriter() {
    // The statement is finalized before the rollback, and a failed rollback is ignored because the
    // destructor does not throw.
    insert_.reset();
    if (open_)
        sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void TSqliteTableWriter::Insert(const std::vector<std::string_view>& values,
                                const std::vector<bool>& nulls) {
    if (values.size() != columns_.size())
        throw TSqlError("a row has " + std::to_string(values.size()) + " values for " +
                        std::to_string(columns_.size()) + " columns");
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int index = static_cast<int>(i + 1);
        if (!nulls.empty() && nulls[i]) {
            if (sqlite3_bind_null(insert_.get(), index) != SQLITE_OK)
                Fail("cannot be written");
            continue;
        }
        BindValue(index, columns_[i].type, values[i]);
    }
    if (sqlite3_step(insert_.get()) != SQLITE_DONE)
        Fail("cannot be written");
    // The reset lets the same statement run for the next row; every column is bound again for each
    // row.
    sqlite3_reset(insert_.get());
}

void TSqliteTableWriter::Commit() {
    // The statement is finalized before COMMIT. If COMMIT throws, open_ stays true and the
    // destructor rolls back.
    insert_.reset();
    Execute("COMMIT");
    open_ = false;
}

void TSqliteTableWriter::Execute(const std::string& sql) {
    if (sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail("cannot be written");
}

void TSqliteTableWriter::Fail(const std::string& what) const {
    const char* reason = db_ ? sqlite3_errmsg(db_.get()) : "out of memory";
    throw TSqlError(shownPath_ + ": " + what + ": " + reason);
}

void TSqliteTableWriter::PrepareTable(const std::string& table, TExistingTable existing) {
    const std::vector<std::string> present = ExistingColumns(table);
    const std::string create = CreateTable(TSqlDialect::Sqlite, table, columns_);
    if (present.empty()) {
        Execute(create);
        return;
    }
    switch (existing) {
    case TExistingTable::Refuse:
        throw TSqlError("table \"" + table + "\" already exists in " + shownPath_ +
                        "; add --append or --replace");
    case TExistingTable::Append:
        // Names must match as sets: a table with (b, a) accepts records with (a, b).
        if (Sorted(present) != Sorted(Names(columns_)))
            throw TSqlError("table \"" + table + "\" in " + shownPath_ + " has the columns " +
                            Joined(present) + ", not " + Joined(Names(columns_)) +
                            "; add --replace or choose another --table");
        return;
    case TExistingTable::Replace:
        // Drop and create run in one exec inside the writer's transaction, so a later failure
        // rolls the old table back.
        Execute("DROP TABLE " + QuoteIdentifier(TSqlDialect::Sqlite, table) + ";" + create);
        return;
    }
}

std::vector<std::string> TSqliteTableWriter::ExistingColumns(const std::string& table) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_.get(), "SELECT name FROM pragma_table_info(?1) ORDER BY cid", -1,
                           &raw, nullptr) != SQLITE_OK)
        Fail("cannot be read");
    const StatementHandle query(raw);
    // SQLITE_STATIC tells SQLite not to copy the name; `table` outlives every step of this query.
    sqlite3_bind_text(raw, 1, table.data(), static_cast<int>(table.size()), SQLITE_STATIC);
    std::vector<std::string> names;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)));
    if (rc != SQLITE_DONE)
        Fail("cannot be read");
    return names;
}

void TSqliteTableWriter::BindValue(int index, TColumnType type, std::string_view value) {
    int rc = SQLITE_OK;
    if (type == TColumnType::Integer || type == TColumnType::BigInteger) {
        sqlite3_int64 number = 0;
        // from_chars stops at the first non-digit, and the end check refuses trailing text. So
        // "42" binds 42, while "42x", "" or a value beyond 64 bits throws.
        const auto [end, error] =
            std::from_chars(value.data(), value.data() + value.size(), number);
        if (error != std::errc() || end != value.data() + value.size() || value.empty())
            throw TSqlError("the value \"" + std::string(value) + "\" is not a whole number");
        rc = sqlite3_bind_int64(insert_.get(), index, number);
    } else {
        // sqlite3 would store a NUL; refused as every SQL output refuses it.
        RefuseNul(value, columns_[static_cast<std::size_t>(index - 1)].name);
        // Dates go in as the ISO text they come as. The values outlive the step that reads them.
        rc = sqlite3_bind_text(insert_.get(), index, value.data(), static_cast<int>(value.size()),
                               SQLITE_STATIC);
    }
    if (rc != SQLITE_OK)
        Fail("cannot be written");
}

} // namespace tavrinel::engine
