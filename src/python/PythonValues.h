#pragma once

// Records as Python objects: each value typed as the field table types it
// (whole numbers as int, birth dates as datetime.date, a missing value as
// None), made from the values the engine hands over block by block.

#include "engine/Fields.h"
#include "engine/OrderedWriter.h"

#include <Python.h>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel::python {

// A Python error is set; the caller lets Python raise it.
struct TPythonRaised {};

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

// A column of few values (a country, a category, a gender) makes each once
// and shares it; the others make every value anew.
class TValueCache {
public:
    explicit TValueCache(TValueKind kind);
    TValueCache(TValueCache&&) noexcept = default;
    ~TValueCache();

    // A new reference, never null: raises TPythonRaised.
    PyObject* Get(std::string_view value);

private:
    // Short values only, kept in the slot itself.
    static constexpr std::size_t KeyBytes = 22;
    struct TSlot {
        PyObject* object = nullptr;
        std::uint8_t size = 0;
        char key[KeyBytes] = {};
    };
    PyObject* Make(std::string_view value) const;
    void StopSharing();

    TValueKind kind_;
    std::vector<TSlot> slots_;
    std::uint32_t asked_ = 0;
    std::uint32_t found_ = 0;
    bool sharing_ = true;
};

// How a field's values become Python objects.
TValueKind KindOf(engine::TField field);

// Calls `each(record values)` for every record of a block.
template <typename TEach>
void ForEachRecord(const engine::TBlock& block, std::size_t columns,
                   std::vector<std::string_view>& values, TEach&& each) {
    std::size_t begin = 0;
    for (std::size_t next = 0; next < block.ends.size();) {
        for (std::size_t column = 0; column < columns; ++column) {
            const std::size_t end = block.ends[next++];
            values[column] = std::string_view(block.bytes).substr(begin, end - begin);
            begin = end;
        }
        each(values);
    }
}

// Builds one dict per record, with the columns' names as keys.
class TDictMaker {
public:
    explicit TDictMaker(const std::vector<engine::TColumn>& columns);

    // Appends the block's records to `list` (a Python list) as dicts.
    void Append(const engine::TBlock& block, PyObject* list);

private:
    std::vector<TRef> keys_;
    std::vector<TValueCache> caches_;
    std::vector<std::string_view> values_;
};

// Builds a column per field, for a DataFrame: text as a list of str or None,
// whole numbers as int64 and dates as int64 days since 1970-01-01 (missing:
// the smallest int64, NumPy's "not a time").
class TColumnMaker {
public:
    explicit TColumnMaker(const std::vector<engine::TColumn>& columns, std::uint64_t records);

    void Append(const engine::TBlock& block);
    // {name: list} for text, {name: ("int" | "date", bytes of int64, bytes of
    // bool missing | None)} otherwise.
    PyObject* Finish();

private:
    const std::vector<engine::TColumn>& columns_;
    std::vector<TValueKind> kinds_;
    std::vector<TRef> lists_;
    std::vector<std::vector<std::int64_t>> numbers_;
    std::vector<std::vector<bool>> missing_;
    std::vector<TValueCache> caches_;
    std::vector<std::string_view> values_;
    std::uint64_t filled_ = 0;
};

// The datetime C API, once, before any date is made.
void ImportDateTime();

} // namespace tavrinel::python
