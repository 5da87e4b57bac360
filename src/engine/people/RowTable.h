#pragma once

// The row tables: the rows of a table that match a run's filter, read and
// rendered the first time a record uses them, shared by the threads.

#include "PackedValues.h"
#include "generation/RecordLines.h"

#include <QString>
#include <atomic>
#include <cassert>
#include <cstdint>
#include <cstdlib>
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

// The rowids of the matching rows, in order, kept as segments of
// consecutive rowids: the builder writes each category and gender, and each
// country, as one segment, so a run holds a few dozen numbers, not thousands.
class TRowIds {
public:
    void Append(std::int64_t firstRowId, std::uint64_t rows);
    std::uint64_t Count() const { return count_; }
    std::int64_t operator[](std::uint64_t row) const;

private:
    struct TSegment {
        std::uint64_t firstRow;
        std::int64_t firstRowId;
    };
    std::vector<TSegment> segments_;
    std::uint64_t count_ = 0;
};

// Where the matching rows of a table are found.
struct TRowFilter {
    QString table;
    // " WHERE ..." over the table's own columns, or empty for every row.
    QString where;
    // The builder's table of the table's segments (RNameRuns, RAddressRuns),
    // keyed by the same columns
    // as `where`; empty when the database has none.
    QString segmentsTable;
};

TRowIds ReadRowIds(TSharedDatabase& database, const TRowFilter& filter);

// The rows of one table that match the user's choices, numbered from 0 in the
// database's row order, so that a seed draws the same records wherever the
// database is the same. A row is read and rendered the first time a record
// uses it: a short run touches only the rows it draws, a long one renders each
// row once.
class TRowTable {
public:
    // A row's values packed by PackValues.
    using TRender = std::function<std::string(const TFieldReader& field)>;

    // `select` reads rows of `table` ("SELECT ... FROM table [JOIN ...]"),
    // with the table's own columns by their names.
    TRowTable(TSharedDatabase& database, QString table, TRowIds rowIds, QString select,
              TRender render);

    std::uint64_t Count() const { return rowIds_.Count(); }

    // Reads and renders those of `rows` not loaded yet; several threads may
    // call it at once.
    void Load(std::vector<std::uint32_t> rows) const;

    // Asks the processor for a loaded row's bytes ahead of its use: long runs
    // read two rows a record from anywhere in the table, and waiting for
    // memory is most of their time. Only a hint; harmless on rows not loaded.
    void PrefetchSlot(std::uint32_t row) const { Prefetch(&slots_[row]); }
    void PrefetchRow(std::uint32_t row) const {
        const char* packed = Slot(row).load(std::memory_order_relaxed);
        Prefetch(packed);
        Prefetch(packed + 64);
    }

    // The most bytes a loaded row takes; a row's bytes can be read 16 bytes
    // past its end.
    std::size_t LongestRow() const { return longestRow_.load(std::memory_order_acquire); }

    // A row that Load has seen.
    TPackedValues Row(std::uint32_t row) const {
        assert(row < Count());
        const char* packed = Slot(row).load(std::memory_order_acquire);
        assert(packed != nullptr && "a row read before it was loaded");
        return TPackedValues(packed);
    }

private:
    static void Prefetch(const void* address) {
#if defined(__GNUC__)
        __builtin_prefetch(address);
#else
        (void)address;
#endif
    }

    std::vector<TRecord> Fetch(const std::vector<std::uint32_t>& rows) const;
    void Publish(std::uint32_t row, const std::string& packed) const;

    TSharedDatabase& database_;
    QString table_;
    QString select_;
    TRender render_;
    TRowIds rowIds_;
    // Where each loaded row lies; null until loaded. The table comes from
    // calloc, whose fresh pages are zero already: a short run touches a few
    // of a table's slots and never pays for clearing the rest.
    struct TFree {
        void operator()(const char** table) const { std::free(table); }
    };
    std::atomic_ref<const char*> Slot(std::uint32_t row) const {
        return std::atomic_ref<const char*>(slots_[row]);
    }
    std::unique_ptr<const char*[], TFree> slots_;
    // Loading fills the table in behind a const face: the rows are the same
    // whoever loads them first.
    // Rows lie one after another in large chunks, in the order they were
    // loaded, so neighbouring records often touch neighbouring memory.
    mutable std::mutex ownedLock_;
    mutable std::vector<std::unique_ptr<char[]>> chunks_;
    mutable std::size_t chunkSize_ = 0;
    mutable std::size_t chunkUsed_ = 0;
    mutable std::atomic<std::size_t> longestRow_ = 0;
};

} // namespace tavrinel::engine
