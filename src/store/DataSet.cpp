#include "DataSet.h"

#include "Errors.h"

#include <QLocale>

namespace tavrinel {

namespace {

QString FormatReal(double value) {
    // General format, up to 15 significant digits, the user's decimal separator.
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 15);
}

int IndexOf(const QStringList& names, const QString& name) {
    for (qsizetype column = 0; column < names.size(); ++column) {
        const QString& columnName = names.at(column);
        if (!columnName.isNull() && columnName.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(column);
    }
    return -1;
}

[[noreturn]] void FieldNotFound(const QString& name) {
    throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
}

} // namespace

TCell TRecord::FieldByName(const QString& name) const {
    const int column = names_ ? IndexOf(*names_, name) : -1;
    if (column < 0)
        FieldNotFound(name);
    return TCell(values_.value(column));
}

TRecord TDataSet::CurrentRow() const {
    if (!statement_)
        return {};
    const int count = static_cast<int>(ColumnNames().size());
    QStringList values;
    if (hasRow_) {
        for (int column = 0; column < count; ++column)
            values.append(ColumnText(column));
    }
    return TRecord(columnNames_, std::move(values));
}

bool TDataSet::Next() {
    if (!hasRow_)
        return false;
    const int stepped = sqlite3_step(statement_.get());
    if (stepped != SQLITE_ROW && stepped != SQLITE_DONE)
        throw EDatabaseError(QString::fromUtf16(
            static_cast<const char16_t*>(sqlite3_errmsg16(sqlite3_db_handle(statement_.get())))));
    hasRow_ = stepped == SQLITE_ROW;
    return hasRow_;
}

TCell TDataSet::FieldByName(const QString& name) const {
    const int column = ColumnIndex(name);
    if (column < 0)
        FieldNotFound(name);
    return TCell(hasRow_ ? ColumnText(column) : QString());
}

int TDataSet::ColumnIndex(const QString& name) const {
    if (!statement_)
        return -1;
    return IndexOf(ColumnNames(), name);
}

const QStringList& TDataSet::ColumnNames() const {
    if (!columnNames_) {
        columnNames_ = std::make_shared<QStringList>();
        const int count = sqlite3_column_count(statement_.get());
        for (int column = 0; column < count; ++column) {
            const auto* columnName =
                static_cast<const char16_t*>(sqlite3_column_name16(statement_.get(), column));
            columnNames_->append(columnName ? QString::fromUtf16(columnName) : QString());
        }
    }
    return *columnNames_;
}

QString TDataSet::ColumnText(int column) const {
    sqlite3_stmt* statement = statement_.get();
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return QString::number(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return FormatReal(sqlite3_column_double(statement, column));
    default: {
        const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(statement, column));
        const int bytes = sqlite3_column_bytes16(statement, column);
        return text ? QString::fromUtf16(text, bytes / 2) : QString();
    }
    }
}

} // namespace tavrinel
