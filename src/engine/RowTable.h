#pragma once

#include "PackedValues.h"
#include "generation/RecordLines.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tavrinel {
class TSQLConnection;
}

namespace tavrinel::engine {

// The database, shared by the threads of a run, one query at a time.
struct TSharedDatabase {
    TSQLConnection& connection;
    std::mutex lock;
};

// The rows of one table that match the user's choices, numbered from 0 in the
// database's row order, so that a seed draws the same records wherever the
// database is the same. A row is read and rendered the first time a record
// uses it: a short run touches only the rows it draws, a long one renders each
// row once.
class TRowTable {
public:
    using TRender = std::function<TPackedValues(const TFieldReader& field)>;

    // `rowsQuery` selects the matching rows' rowids.
    TRowTable(TSharedDatabase& database, QString table, const QString& rowsQuery, TRender render);

    std::uint64_t Count() const { return rowIds_.size(); }

    // Reads and renders those of `rows` not loaded yet; several threads may
    // call it at once.
    void Load(std::vector<std::uint32_t> rows) const;

    // A row that Load has seen.
    const TPackedValues& Row(std::uint32_t row) const {
        return *slots_[row].load(std::memory_order_acquire);
    }

private:
    std::vector<TRecord> Fetch(const std::vector<std::uint32_t>& rows) const;
    void Publish(std::uint32_t row, std::unique_ptr<TPackedValues> values) const;

    TSharedDatabase& database_;
    QString table_;
    TRender render_;
    std::vector<std::int64_t> rowIds_;
    std::unique_ptr<std::atomic<const TPackedValues*>[]> slots_;
    // Loading fills the table in behind a const face: the rows are the same
    // whoever loads them first.
    mutable std::mutex ownedLock_;
    mutable std::vector<std::unique_ptr<TPackedValues>> owned_;
};

} // namespace tavrinel::engine
