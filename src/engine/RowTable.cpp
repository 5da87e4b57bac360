#include "RowTable.h"

#include "store/Errors.h"
#include "store/SQLConnection.h"

#include <algorithm>

namespace tavrinel::engine {

namespace {

// Rows are read by rowid in lists of this many, one statement a list.
constexpr std::size_t RowsPerQuery = 500;

} // namespace

TRowTable::TRowTable(TSharedDatabase& database, QString table, const QString& rowsQuery,
                     TRender render)
    : database_(database), table_(std::move(table)), render_(std::move(render)) {
    {
        const std::lock_guard lock(database_.lock);
        rowIds_ = database_.connection.Integers(rowsQuery);
    }
    slots_ = std::make_unique<std::atomic<const TPackedValues*>[]>(rowIds_.size());
}

void TRowTable::Load(std::vector<std::uint32_t> rows) const {
    std::erase_if(rows, [this](std::uint32_t row) {
        return slots_[row].load(std::memory_order_acquire) != nullptr;
    });
    if (rows.empty())
        return;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    const std::vector<TRecord> records = Fetch(rows);
    if (records.size() != rows.size())
        throw EDatabaseError(QStringLiteral("%1 changed while it was read").arg(table_));
    // Rendering may be slow (romanising, checking numbers), so it runs
    // outside the database's lock, on the calling thread.
    for (std::size_t i = 0; i < rows.size(); ++i)
        Publish(rows[i], std::make_unique<TPackedValues>(render_(FieldsOf(records[i]))));
}

std::vector<TRecord> TRowTable::Fetch(const std::vector<std::uint32_t>& rows) const {
    std::vector<TRecord> records;
    records.reserve(rows.size());
    const std::lock_guard lock(database_.lock);
    for (std::size_t first = 0; first < rows.size(); first += RowsPerQuery) {
        const std::size_t last = std::min(rows.size(), first + RowsPerQuery);
        QString ids;
        for (std::size_t i = first; i < last; ++i)
            ids +=
                (i == first ? QString() : QStringLiteral(",")) + QString::number(rowIds_[rows[i]]);
        TDataSet found = database_.connection.Execute(
            QStringLiteral("SELECT rowid AS RowId, * FROM %1 WHERE rowid IN (%2) ORDER BY rowid")
                .arg(table_, ids));
        for (bool more = !found.IsEmpty(); more; more = found.Next())
            records.push_back(found.CurrentRow());
    }
    return records;
}

void TRowTable::Publish(std::uint32_t row, std::unique_ptr<TPackedValues> values) const {
    const std::lock_guard lock(ownedLock_);
    // Another thread may have rendered the same row meanwhile; the first stays.
    if (slots_[row].load(std::memory_order_relaxed) != nullptr)
        return;
    slots_[row].store(values.get(), std::memory_order_release);
    owned_.push_back(std::move(values));
}

} // namespace tavrinel::engine
