#include "RowTable.h"

#include "store/Errors.h"
#include "store/SQLConnection.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace tavrinel::engine {

namespace {

// Rows are read by rowid in lists of this many, one statement a list.
constexpr std::size_t RowsPerQuery = 500;
constexpr std::size_t ChunkBytes = std::size_t(256) << 10;
// Readers copy short values in 16-byte moves, so a chunk has room to read past its last row.
constexpr std::size_t ReadSlack = 16;

// The segments stand for the table while they end at its last rowid, found
// without reading its rows. (Counting the rows would read every page of the
// table, the cost the segments are there to spare.) A row deleted since the
// builder wrote them shows when a run reads it: the table "changed while it
// was read".
bool SegmentsMatchTable(TSQLConnection& connection, const TRowFilter& filter) {
    const TDataSet agree =
        connection.Execute(QStringLiteral("SELECT (SELECT ifnull(max(rowid), 0) FROM %1) = "
                                          "(SELECT ifnull(max(FirstRowId + Rows - 1), 0) FROM %2)")
                               .arg(filter.table, filter.segmentsTable));
    return agree.FirstInteger() == 1;
}

TRowIds RowIdsFromSegments(TSQLConnection& connection, const TRowFilter& filter) {
    TRowIds rowIds;
    TDataSet segments = connection.Execute(QStringLiteral("SELECT FirstRowId, Rows FROM %1%2 "
                                                          "ORDER BY FirstRowId")
                                               .arg(filter.segmentsTable, filter.where));
    for (bool more = !segments.IsEmpty(); more; more = segments.Next())
        rowIds.Append(segments.FirstInteger(),
                      segments.FieldByName(QStringLiteral("Rows")).AsString().toULongLong());
    return rowIds;
}

TRowIds RowIdsFromRows(TSQLConnection& connection, const TRowFilter& filter) {
    TRowIds rowIds;
    for (const std::int64_t rowId :
         connection.Integers(QStringLiteral("SELECT rowid FROM %1%2 ORDER BY rowid")
                                 .arg(filter.table, filter.where)))
        rowIds.Append(rowId, 1);
    return rowIds;
}

} // namespace

void TRowIds::Append(std::int64_t firstRowId, std::uint64_t rows) {
    if (rows == 0)
        return;
    const bool continues = !segments_.empty() &&
                           segments_.back().firstRowId +
                                   static_cast<std::int64_t>(count_ - segments_.back().firstRow) ==
                               firstRowId;
    if (!continues)
        segments_.push_back({count_, firstRowId});
    count_ += rows;
}

std::int64_t TRowIds::operator[](std::uint64_t row) const {
    const auto after = std::upper_bound(
        segments_.begin(), segments_.end(), row,
        [](std::uint64_t wanted, const TSegment& segment) { return wanted < segment.firstRow; });
    const TSegment& segment = *(after - 1);
    return segment.firstRowId + static_cast<std::int64_t>(row - segment.firstRow);
}

TRowIds ReadRowIds(TSharedDatabase& database, const TRowFilter& filter) {
    const std::lock_guard lock(database.lock);
    if (!filter.segmentsTable.isEmpty() && SegmentsMatchTable(database.connection, filter))
        return RowIdsFromSegments(database.connection, filter);
    return RowIdsFromRows(database.connection, filter);
}

TRowTable::TRowTable(TSharedDatabase& database, QString table, TRowIds rowIds, QString select,
                     TRender render)
    : database_(database), table_(std::move(table)), select_(std::move(select)),
      render_(std::move(render)), rowIds_(std::move(rowIds)),
      slots_(static_cast<const char**>(
          std::calloc(std::max<std::uint64_t>(rowIds_.Count(), 1), sizeof(const char*)))) {
    if (!slots_)
        throw std::bad_alloc();
}

void TRowTable::Load(std::vector<std::uint32_t> rows) const {
    std::erase_if(rows, [this](std::uint32_t row) {
        return Slot(row).load(std::memory_order_acquire) != nullptr;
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
        Publish(rows[i], render_(FieldsOf(records[i])));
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
            QStringLiteral("%1 WHERE %2.rowid IN (%3) ORDER BY %2.rowid")
                .arg(select_, table_, ids));
        for (bool more = !found.IsEmpty(); more; more = found.Next())
            records.push_back(found.CurrentRow());
    }
    return records;
}

void TRowTable::Publish(std::uint32_t row, const std::string& packed) const {
    const std::lock_guard lock(ownedLock_);
    // Another thread may have rendered the same row meanwhile; the first stays.
    if (Slot(row).load(std::memory_order_relaxed) != nullptr)
        return;
    if (chunks_.empty() || chunkUsed_ + packed.size() > chunkSize_) {
        chunkSize_ = std::max(ChunkBytes, packed.size());
        chunks_.push_back(std::make_unique_for_overwrite<char[]>(chunkSize_ + ReadSlack));
        chunkUsed_ = 0;
    }
    char* place = chunks_.back().get() + chunkUsed_;
    std::memcpy(place, packed.data(), packed.size());
    chunkUsed_ += packed.size();
    if (packed.size() > longestRow_.load(std::memory_order_relaxed))
        longestRow_.store(packed.size(), std::memory_order_release);
    Slot(row).store(place, std::memory_order_release);
}

} // namespace tavrinel::engine
