#pragma once

#include "SqliteHandles.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace tavrinel {

// One cell of the current row: a column's value, read as text.
class TCell {
public:
    explicit TCell(QString value) : value_(std::move(value)) {}
    const QString& AsString() const { return value_; }

private:
    QString value_;
};

// A copy of one result row, kept after its query has moved on, read as the
// result itself reads it.
class TRecord {
public:
    TRecord() = default;
    TRecord(std::shared_ptr<const QStringList> names, QStringList values)
        : names_(std::move(names)), values_(std::move(values)) {}

    // As TDataSet::FieldByName.
    TCell FieldByName(const QString& name) const;

private:
    std::shared_ptr<const QStringList> names_;
    QStringList values_;
};

// A read-only, forward-only query result that owns its statement and starts
// on the first row. A result past its last row, or one that matched no row,
// reads every column as empty text.
class TDataSet {
public:
    TDataSet(StatementHandle statement, bool hasRow)
        : statement_(std::move(statement)), hasRow_(hasRow) {}

    bool IsEmpty() const { return !hasRow_; }

    // Moves to the next row; false once the rows are used up. A failing step
    // raises SQLite's own message.
    bool Next();

    // Column names match without regard to letter case; an unknown name
    // raises "Field '<name>' not found".
    TCell FieldByName(const QString& name) const;

    // The current row's first column as a whole number.
    std::int64_t FirstInteger() const { return sqlite3_column_int64(statement_.get(), 0); }

    // A copy of the current row.
    TRecord CurrentRow() const;

private:
    int ColumnIndex(const QString& name) const;
    const QStringList& ColumnNames() const;
    QString ColumnText(int column) const;

    StatementHandle statement_;
    bool hasRow_;
    // The statement's column names, read once: callers stepping through many
    // rows ask for the same columns on every row, and copied rows share them.
    mutable std::shared_ptr<QStringList> columnNames_;
};

} // namespace tavrinel
