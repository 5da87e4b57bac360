#pragma once

// Records as Python objects: each value typed as the field table types it
// (whole numbers as int, birth dates as datetime.date, a missing value as
// None), made from the values the engine hands over block by block.

#include "engine/model/Fields.h"
#include "engine/output/OrderedWriter.h"

#include <Python.h>
#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel::python {

// A Python error is set; the caller lets Python raise it.
struct TPythonRaised {};

// A thread's first use of a library's thread-local storage takes memory:
// taken when a call starts (each call into the engine is guarded by one), it
// is there when an exception is thrown late in a call that ran out of
// memory, which would otherwise end the interpreter ("cannot allocate memory
// for thread-local data"). The exceptions' storage is the C++ library's.
struct TThreadStorageReady {
    TThreadStorageReady() { (void)std::uncaught_exceptions(); }
};

// An owned reference.
class TRef {
public:
    TRef() = default;
    explicit TRef(PyObject* object) : object_(object) {}
    TRef(const TRef&) = delete;
    TRef& operator=(const TRef&) = delete;
    TRef(TRef&& other) noexcept : object_(other.Release()) {}
    TRef& operator=(TRef&& other) noexcept {
        Reset(other.Release());
        return *this;
    }
    ~TRef() { Py_XDECREF(object_); }

    PyObject* Get() const { return object_; }
    PyObject* Release() {
        PyObject* object = object_;
        object_ = nullptr;
        return object;
    }
    void Reset(PyObject* object = nullptr) {
        Py_XDECREF(object_);
        object_ = object;
    }

private:
    PyObject* object_ = nullptr;
};

enum class TValueKind : std::uint8_t { Text, Number, Date };

// Records are made a chunk at a time, column by column: the memory a chunk's
// values need is asked for ahead, so that the waits overlap.
constexpr std::size_t ChunkRecords = 64;

// Makes a column's values, sharing one object between equal values: most
// fields repeat what a row of the database holds (a city, a surname, a
// street), and a shared object costs a reference where a new one costs
// memory. A column whose values rarely repeat (e-mail addresses) stops
// sharing after a trial, and the table stops growing at a bound, so a long
// stream's memory stays flat.
class TValueCache {
public:
    explicit TValueCache(TValueKind kind);
    TValueCache(TValueCache&&) noexcept = default;
    TValueCache& operator=(TValueCache&&) noexcept = default;
    ~TValueCache();

    // Sets objects[i] to values[i] as an object, i < count <= ChunkRecords;
    // raises TPythonRaised.
    void Make(const std::string_view* values, std::size_t count, TRef* objects);

private:
    // An entry's key: a date as YYYYMMDD, the place of a text's bytes in
    // keys_, or NoKey for an ASCII str, which is compared with its own bytes.
    static constexpr std::uint32_t NoKey = UINT32_MAX;
    struct TEntry {
        PyObject* object = nullptr;
        std::uint32_t hash = 0;
        std::uint32_t key = NoKey;
    };
    PyObject* MakeNew(std::string_view value) const;
    // A date's key, NoKey for text.
    std::uint32_t KeyOf(std::string_view value) const;
    bool Holds(const TEntry& entry, std::string_view value, std::uint32_t key) const;
    // A new reference, never null.
    PyObject* Get(std::string_view value, std::uint64_t hash);
    PyObject* Insert(std::size_t slot, std::uint32_t hash, std::string_view value,
                     std::uint32_t key);
    void Grow();
    void Release();

    TValueKind kind_;
    std::vector<TEntry> entries_;
    // The bytes of texts that are not ASCII, each after its size (two bytes).
    std::string keys_;
    std::size_t used_ = 0;
    std::uint32_t asked_ = 0;
    std::uint32_t found_ = 0;
    bool sharing_;
};

// How a field's values become Python objects.
TValueKind KindOf(engine::TField field);

// A block's values a chunk of records at a time, column after column:
// values[column * ChunkRecords + record].
class TChunkValues {
public:
    explicit TChunkValues(std::size_t columns)
        : columns_(columns), values_(columns * ChunkRecords) {}

    // Calls `each(records)` for each chunk of the block, with the chunk's values in Column(i).
    template <typename TEach> void ForEachChunk(const engine::TBlock& block, TEach&& each) {
        const std::string_view bytes(block.bytes);
        std::size_t begin = 0;
        for (std::size_t next = 0; next < block.ends.size();) {
            const std::size_t records =
                std::min(ChunkRecords, (block.ends.size() - next) / columns_);
            for (std::size_t record = 0; record < records; ++record) {
                for (std::size_t column = 0; column < columns_; ++column) {
                    const std::size_t end = block.ends[next++];
                    values_[column * ChunkRecords + record] = bytes.substr(begin, end - begin);
                    begin = end;
                }
            }
            each(records);
        }
    }
    const std::string_view* Column(std::size_t column) const {
        return values_.data() + column * ChunkRecords;
    }

private:
    std::size_t columns_;
    std::vector<std::string_view> values_;
};

// Builds one dict per record, with the columns' names as keys.
class TDictMaker {
public:
    explicit TDictMaker(const std::vector<engine::TColumn>& columns);

    // Appends the block's records to `list` (a Python list) as dicts.
    void Append(const engine::TBlock& block, PyObject* list);

private:
    std::vector<TRef> keys_;
    // Every key with None: a copy of it is a record's dict made to size, with
    // keys laid out for str alone.
    TRef empty_;
    std::vector<TValueCache> caches_;
    TChunkValues values_;
    std::vector<TRef> objects_;
};

// The items of a one-dimensional object array (NumPy's dtype=object), written
// through the buffer protocol.
class TObjectItems {
public:
    // Raises TPythonRaised unless `array` is such an array of `count` items.
    TObjectItems(PyObject* array, std::uint64_t count);
    TObjectItems(const TObjectItems&) = delete;
    TObjectItems& operator=(const TObjectItems&) = delete;
    ~TObjectItems() { PyBuffer_Release(&view_); }

    // Puts `object`, a reference it takes, at `index`.
    void Set(std::uint64_t index, PyObject* object) {
        PyObject*& item = static_cast<PyObject**>(view_.buf)[index];
        PyObject* old = item;
        item = object;
        Py_XDECREF(old);
    }

private:
    Py_buffer view_{};
};

// Builds a column per field, for a DataFrame: text as an object array of str
// or None, made by `newObjectArray(count)`; whole numbers as int64 and dates
// as int64 days since 1970-01-01 (missing: the smallest int64, NumPy's "not a
// time").
class TColumnMaker {
public:
    // Raises TPythonRaised.
    TColumnMaker(const std::vector<engine::TColumn>& columns, std::uint64_t records,
                 PyObject* newObjectArray);

    void Append(const engine::TBlock& block);
    // {name: array} for text, {name: ("int" | "date", bytes of int64, bytes of
    // bool missing | None)} otherwise.
    PyObject* Finish();

private:
    const std::vector<engine::TColumn>& columns_;
    std::vector<TValueKind> kinds_;
    std::vector<TRef> arrays_;
    std::vector<std::unique_ptr<TObjectItems>> items_;
    std::vector<std::vector<std::int64_t>> numbers_;
    std::vector<std::vector<bool>> missing_;
    std::vector<TValueCache> caches_;
    TChunkValues values_;
    std::vector<TRef> objects_;
    std::uint64_t filled_ = 0;
};

// The datetime C API, once, before any date is made.
void ImportDateTime();

} // namespace tavrinel::python
