/*
 * Turns the engine's text values into Python objects, either as one dict per record (TDictMaker)
 * or as whole columns for a DataFrame (TColumnMaker). Both cut a block into chunks of at most
 * ChunkRecords records with TChunkValues and pass each column's chunk to that column's own
 * TValueCache. For text and date columns, the cache hands out one shared object for equal values
 * from an open-addressed table, keeping its own reference to each stored object until Release. The
 * datetime C API must be imported (ImportDateTime) before a date column is made.
 */
#include "PythonValues.h"

#include "engine/model/Calendar.h"

#include <charconv>
#include <climits>
#include <cstring>
#include <datetime.h>

namespace tavrinel::python {

namespace {

// The table size is always a power of two, since a slot is a hash masked with size - 1.
constexpr std::size_t FirstSlots = std::size_t(1) << 12;
// A column stops sharing when fewer than one in RepeatShare of a trial's
// TrialValues values had been met before. A table holds at most MaxShared
// values, which bounds the memory of a long stream.
constexpr std::uint32_t TrialValues = 1 << 14;
// With these numbers a trial keeps sharing only if at least 2048 of its 16384 lookups found a
// value already stored.
constexpr std::uint32_t RepeatShare = 8;
constexpr std::size_t MaxShared = std::size_t(1) << 16;

// Written into a date column where WrittenDate reads no date.
constexpr std::int64_t MissingDate = INT64_MIN;

// A null result from the C API leaves a Python error set, and this turns it into TPythonRaised;
// any other object passes through.
PyObject* Raised(PyObject* object) {
    if (!object)
        throw TPythonRaised{};
    return object;
}

// A short-key hash, eight bytes at a time.
std::uint64_t HashOf(std::string_view text) {
    constexpr std::uint64_t Multiplier = 0x9E3779B97F4A7C15ull;
    // Seeding with the length keeps apart texts that differ only by trailing zero bytes, since the
    // last word is zero-padded.
    std::uint64_t hash = text.size() * Multiplier;
    const char* bytes = text.data();
    std::size_t left = text.size();
    for (; left >= 8; bytes += 8, left -= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes, 8);
        hash = (hash ^ word) * Multiplier;
        hash ^= hash >> 29;
    }
    if (left > 0) {
        std::uint64_t word = 0;
        // Only the last one to seven bytes are copied; the rest of the word stays zero.
        std::memcpy(&word, bytes, left);
        hash = (hash ^ word) * Multiplier;
    }
    // The final mixing spreads high bits into the low ones, which are the bits a mask keeps.
    hash ^= hash >> 32;
    hash *= 0xD6E8FEB86659FD93ull;
    return hash ^ (hash >> 32);
}

} // namespace

void ImportDateTime() {
    // PyDateTime_IMPORT fills PyDateTimeAPI, through which the PyDate_ calls go; a null pointer
    // means the import failed with an error set.
    PyDateTime_IMPORT;
    if (!PyDateTimeAPI)
        throw TPythonRaised{};
}

// Birthdate is the only field made as a date; integer and big-integer SQL columns become numbers,
// and every other field becomes text.
TValueKind KindOf(engine::TField field) {
    if (field == engine::TField::Birthdate)
        return TValueKind::Date;
    const engine::TColumnType type = engine::InfoOf(field).sql;
    return type == engine::TColumnType::Integer || type == engine::TColumnType::BigInteger
               ? TValueKind::Number
               : TValueKind::Text;
}

// Number columns start without sharing and never get a table, so every int is built anew; text and
// date columns start sharing with FirstSlots empty slots.
TValueCache::TValueCache(TValueKind kind) : kind_(kind), sharing_(kind != TValueKind::Number) {
    if (sharing_)
        entries_.resize(FirstSlots);
}

TValueCache::~TValueCache() {
    Release();
}

// Drops the table's own reference to each stored object and frees the table and the byte copies;
// objects already handed out keep theirs.
void TValueCache::Release() {
    for (TEntry& entry : entries_)
        Py_XDECREF(entry.object);
    entries_ = {};
    keys_ = {};
    used_ = 0;
}

// A number becomes an int only when the whole text parses as a long long, and a date becomes a
// date only when WrittenDate reads it; other text, such as "12a" in a number column, falls through
// to a str of its UTF-8 bytes.
PyObject* TValueCache::MakeNew(std::string_view value) const {
    switch (kind_) {
    case TValueKind::Number: {
        long long number = 0;
        const auto [end, error] =
            std::from_chars(value.data(), value.data() + value.size(), number);
        if (error == std::errc() && end == value.data() + value.size())
            return Raised(PyLong_FromLongLong(number));
        break;
    }
    case TValueKind::Date: {
        if (const std::optional<engine::TCivilDate> date = engine::WrittenDate(value))
            return Raised(PyDate_FromDate(static_cast<int>(date->year), date->month, date->day));
        break;
    }
    case TValueKind::Text:
        break;
    }
    return Raised(PyUnicode_FromStringAndSize(value.data(), Py_ssize_t(value.size())));
}

// Each entry goes back by its stored 32-bit hash, which lands it where Get's 64-bit hash would,
// because the mask never reaches past the low 32 bits.
void TValueCache::Grow() {
    std::vector<TEntry> old(entries_.size() * 2);
    old.swap(entries_);
    const std::size_t mask = entries_.size() - 1;
    for (const TEntry& entry : old) {
        if (!entry.object)
            continue;
        std::size_t slot = entry.hash & mask;
        // The table is at most half full, so linear probing always finds a free slot.
        while (entries_[slot].object)
            slot = (slot + 1) & mask;
        entries_[slot] = entry;
    }
}

// For example, 1984-07-03 gives 19840703; equal dates get equal keys, so in a date column the key
// alone decides a match.
std::uint32_t TValueCache::KeyOf(std::string_view value) const {
    if (kind_ != TValueKind::Date)
        return NoKey;
    if (const std::optional<engine::TCivilDate> date = engine::WrittenDate(value))
        return std::uint32_t(date->year * 10000 + date->month * 100 + date->day);
    return NoKey;
}

// A date key decides alone. An ASCII str is compared with its own character data, whose length in
// characters is also its length in bytes. Other text is compared with its copy in keys_.
bool TValueCache::Holds(const TEntry& entry, std::string_view value, std::uint32_t key) const {
    if (key != NoKey)
        return entry.key == key;
    if (entry.key == NoKey) {
        // An ASCII str holds its bytes itself.
        return std::size_t(PyUnicode_GET_LENGTH(entry.object)) == value.size() &&
               std::memcmp(PyUnicode_DATA(entry.object), value.data(), value.size()) == 0;
    }
    std::uint16_t size = 0;
    std::memcpy(&size, keys_.data() + entry.key, sizeof size);
    return size == value.size() &&
           std::memcmp(keys_.data() + entry.key + sizeof size, value.data(), value.size()) == 0;
}

PyObject* TValueCache::Insert(std::size_t slot, std::uint32_t hash, std::string_view value,
                              std::uint32_t key) {
    PyObject* object = MakeNew(value);
    // Once MaxShared values are stored, new ones are still returned but no longer kept.
    if (used_ >= MaxShared)
        return object;
    // Only compact ASCII str objects can be compared against their own data, so other text gets
    // its bytes copied. A copy that would push an offset up to NoKey, or whose size doesn't fit
    // two bytes, is not stored.
    if (key == NoKey && !(PyUnicode_Check(object) && PyUnicode_IS_COMPACT_ASCII(object))) {
        // Other values keep a copy of their bytes here.
        if (keys_.size() + value.size() + 2 >= NoKey || value.size() > UINT16_MAX)
            return object;
        key = static_cast<std::uint32_t>(keys_.size());
        const auto size = static_cast<std::uint16_t>(value.size());
        keys_.append(reinterpret_cast<const char*>(&size), sizeof size);
        keys_.append(value);
    }
    entries_[slot] = {object, hash, key};
    // One reference stays with the table; the one MakeNew made goes to the caller.
    Py_INCREF(object);
    // For example, the 2049th value in 4096 slots doubles the table to 8192.
    if (++used_ * 2 > entries_.size())
        Grow();
    return object;
}

PyObject* TValueCache::Get(std::string_view value, std::uint64_t hash) {
    // Every TrialValues lookups the hits are counted. Below one in RepeatShare, the column stops
    // sharing for good and drops its table; otherwise a new trial starts. For example, 1500 hits
    // out of 16384 is under 2048, so sharing ends.
    if (++asked_ == TrialValues) {
        if (found_ < TrialValues / RepeatShare) {
            sharing_ = false;
            Release();
            return MakeNew(value);
        }
        asked_ = found_ = 0;
    }
    const std::uint32_t key = KeyOf(value);
    // Date text that WrittenDate can't read has no key to compare by, so it gets a fresh object
    // each time.
    if (kind_ == TValueKind::Date && key == NoKey)
        return MakeNew(value);
    const std::size_t mask = entries_.size() - 1;
    // Probing stops at the first empty slot, where the value is inserted; equal stored hashes are
    // required before the costlier Holds.
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const TEntry& entry = entries_[slot];
        if (!entry.object)
            return Insert(slot, std::uint32_t(hash), value, key);
        if (entry.hash == std::uint32_t(hash) && Holds(entry, value, key)) {
            ++found_;
            Py_INCREF(entry.object);
            return entry.object;
        }
    }
}

// Empty texts become None on both paths and never reach the cache.
void TValueCache::Make(const std::string_view* values, std::size_t count, TRef* objects) {
    if (!sharing_) {
        for (std::size_t i = 0; i < count; ++i)
            objects[i].Reset(values[i].empty() ? Py_NewRef(Py_None) : MakeNew(values[i]));
        return;
    }
    // Asks for each value's slot, then for its key and object, before any is read.
    std::uint64_t hashes[ChunkRecords];
    std::size_t mask = entries_.size() - 1;
    for (std::size_t i = 0; i < count; ++i) {
        hashes[i] = HashOf(values[i]);
        __builtin_prefetch(&entries_[hashes[i] & mask]);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const TEntry& entry = entries_[hashes[i] & mask];
        if (entry.object) {
            __builtin_prefetch(entry.object, 1);
            // Only text entries keep bytes in keys_; a date's key is a number.
            if (entry.key != NoKey && kind_ == TValueKind::Text)
                __builtin_prefetch(keys_.data() + entry.key);
        }
    }
    // Get can stop sharing partway through a chunk and empty the table, so sharing_ is checked
    // again for each value.
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view value = values[i];
        if (value.empty())
            objects[i].Reset(Py_NewRef(Py_None));
        else if (!sharing_)
            objects[i].Reset(MakeNew(value));
        else
            objects[i].Reset(Get(value, hashes[i]));
    }
}

// Each column gets an interned name key, its own cache chosen by KindOf and a None entry in
// empty_; keys_, caches_ and empty_ follow the order of the columns.
TDictMaker::TDictMaker(const std::vector<engine::TColumn>& columns)
    : empty_(Raised(PyDict_New())), values_(columns.size()),
      objects_(columns.size() * ChunkRecords) {
    for (const engine::TColumn& column : columns) {
        keys_.emplace_back(Raised(
            PyUnicode_FromStringAndSize(column.name.data(), Py_ssize_t(column.name.size()))));
        // Interning may swap in another, equal str, so the reference is taken out of the TRef and
        // the one interning leaves is put back.
        PyObject* key = keys_.back().Release();
        PyUnicode_InternInPlace(&key);
        keys_.back().Reset(key);
        caches_.emplace_back(KindOf(column.field));
        if (PyDict_SetItem(empty_.Get(), key, Py_None) != 0)
            throw TPythonRaised{};
    }
}

void TDictMaker::Append(const engine::TBlock& block, PyObject* list) {
    const std::size_t columns = keys_.size();
    // Each cache first fills its column's ChunkRecords slots of objects_, before any dict is made.
    values_.ForEachChunk(block, [&](std::size_t records) {
        for (std::size_t column = 0; column < columns; ++column)
            caches_[column].Make(values_.Column(column), records,
                                 objects_.data() + column * ChunkRecords);
        for (std::size_t record = 0; record < records; ++record) {
            TRef dict(Raised(PyDict_Copy(empty_.Get())));
            for (std::size_t column = 0; column < columns; ++column) {
                TRef& value = objects_[column * ChunkRecords + record];
                if (PyDict_SetItem(dict.Get(), keys_[column].Get(), value.Get()) != 0)
                    throw TPythonRaised{};
                // PyDict_SetItem took its own reference, so the slot's is dropped, leaving
                // objects_ empty for the next chunk.
                value.Reset();
            }
            if (PyList_Append(list, dict.Get()) != 0)
                throw TPythonRaised{};
        }
    });
}

// For example, 1000 items need a len of 8000 bytes where a pointer takes eight.
TObjectItems::TObjectItems(PyObject* array, std::uint64_t count) {
    if (PyObject_GetBuffer(array, &view_, PyBUF_WRITABLE | PyBUF_FORMAT | PyBUF_C_CONTIGUOUS) != 0)
        throw TPythonRaised{};
    if (view_.format == nullptr || std::string_view(view_.format) != "O" ||
        view_.itemsize != Py_ssize_t(sizeof(PyObject*)) ||
        std::uint64_t(view_.len) != count * sizeof(PyObject*)) {
        // The buffer was taken, and a constructor that throws runs no destructor, so it is
        // released here.
        PyBuffer_Release(&view_);
        PyErr_SetString(PyExc_TypeError, "expected an object array of the run's length");
        throw TPythonRaised{};
    }
}

// Every column gets a slot in each vector, with null arrays_ and items_ for number and date
// columns, so indices match columns. Text arrays are sized for all records up front.
TColumnMaker::TColumnMaker(const std::vector<engine::TColumn>& columns, std::uint64_t records,
                           PyObject* newObjectArray)
    : columns_(columns), values_(columns.size()), objects_(ChunkRecords) {
    for (const engine::TColumn& column : columns) {
        const TValueKind kind = KindOf(column.field);
        kinds_.push_back(kind);
        caches_.emplace_back(kind);
        numbers_.emplace_back();
        missing_.emplace_back();
        if (kind == TValueKind::Text) {
            arrays_.emplace_back(Raised(PyObject_CallFunction(
                newObjectArray, "K", static_cast<unsigned long long>(records))));
            // items_ writes into the buffer of arrays_, so Finish must release it before the array
            // leaves.
            items_.push_back(std::make_unique<TObjectItems>(arrays_.back().Get(), records));
        } else {
            arrays_.emplace_back();
            items_.emplace_back();
            numbers_.back().reserve(records);
        }
    }
}

// Values go in at filled_ + record, and filled_ moves on only after every column has taken the
// chunk, which keeps the columns row-aligned.
void TColumnMaker::Append(const engine::TBlock& block) {
    values_.ForEachChunk(block, [&](std::size_t records) {
        for (std::size_t column = 0; column < columns_.size(); ++column) {
            const std::string_view* values = values_.Column(column);
            switch (kinds_[column]) {
            case TValueKind::Text:
                caches_[column].Make(values, records, objects_.data());
                for (std::size_t record = 0; record < records; ++record)
                    items_[column]->Set(filled_ + record, objects_[record].Release());
                break;
            case TValueKind::Number:
                for (std::size_t record = 0; record < records; ++record) {
                    const std::string_view value = values[record];
                    std::int64_t number = 0;
                    const auto [end, error] =
                        std::from_chars(value.data(), value.data() + value.size(), number);
                    // An empty text, or one that isn't wholly an int64, counts as missing and is
                    // stored as 0.
                    const bool missing =
                        value.empty() || error != std::errc() || end != value.data() + value.size();
                    numbers_[column].push_back(missing ? 0 : number);
                    // The mask is made at the first missing value and back-filled with false for
                    // each record before it. For example, a first miss at record 5 of the first
                    // chunk gives five falses, then a true.
                    if (missing && missing_[column].empty())
                        missing_[column].resize(filled_ + record, false);
                    if (!missing_[column].empty())
                        missing_[column].push_back(missing);
                }
                break;
            case TValueKind::Date:
                for (std::size_t record = 0; record < records; ++record) {
                    const std::optional<engine::TCivilDate> date =
                        engine::WrittenDate(values[record]);
                    // Dates carry no mask; a missing one is MissingDate in place.
                    numbers_[column].push_back(date ? engine::DaysOf(*date) : MissingDate);
                }
                break;
            }
        }
        filled_ += records;
    });
}

// Returns a new dict. Text arrays are moved out, so a second call has no array to give.
PyObject* TColumnMaker::Finish() {
    TRef result(Raised(PyDict_New()));
    for (std::size_t column = 0; column < columns_.size(); ++column) {
        const std::string& name = columns_[column].name;
        TRef value;
        if (kinds_[column] == TValueKind::Text) {
            // Releases the buffer view before the array is given away.
            items_[column].reset();
            value = std::move(arrays_[column]);
        } else {
            const std::vector<std::int64_t>& numbers = numbers_[column];
            // The int64 values are copied as they lie in memory, in the machine's byte order.
            TRef bytes(Raised(
                PyBytes_FromStringAndSize(reinterpret_cast<const char*>(numbers.data()),
                                          Py_ssize_t(numbers.size() * sizeof(std::int64_t)))));
            TRef mask;
            // A column with no missing value gets None instead of a mask.
            if (missing_[column].empty()) {
                Py_INCREF(Py_None);
                mask.Reset(Py_None);
            } else {
                std::string flags;
                for (const bool missing : missing_[column])
                    flags += missing ? '\1' : '\0';
                mask.Reset(
                    Raised(PyBytes_FromStringAndSize(flags.data(), Py_ssize_t(flags.size()))));
            }
            TRef kind(
                Raised(PyUnicode_FromString(kinds_[column] == TValueKind::Date ? "date" : "int")));
            value.Reset(Raised(PyTuple_Pack(3, kind.Get(), bytes.Get(), mask.Get())));
        }
        if (PyDict_SetItemString(result.Get(), name.c_str(), value.Get()) != 0)
            throw TPythonRaised{};
    }
    return result.Release();
}

} // namespace tavrinel::python
