#include "PythonValues.h"

#include <charconv>
#include <climits>
#include <cstring>
#include <datetime.h>

namespace tavrinel::python {

namespace {

constexpr std::size_t Slots = std::size_t(1) << 10;
// Sharing pays only while the shared objects stay in the processor's caches:
// a reference to an object made long ago costs a miss, making a new one
// costs little. After this many values, a column that met more than a few
// hundred distinct ones (names, streets, birth dates) stops sharing.
constexpr std::uint32_t TrialValues = 1 << 14;
constexpr std::uint32_t FewValues = 256;

constexpr std::int64_t MissingDate = INT64_MIN;

PyObject* Raised(PyObject* object) {
    if (!object)
        throw TPythonRaised{};
    return object;
}

bool Digits(std::string_view text, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

struct TYmd {
    int year = 0, month = 0, day = 0;
};

// "YYYY-MM-DD", as the engine writes birth dates.
bool ParseDate(std::string_view text, TYmd& date) {
    return text.size() == 10 && text[4] == '-' && text[7] == '-' &&
           Digits(text.substr(0, 4), date.year) && Digits(text.substr(5, 2), date.month) &&
           Digits(text.substr(8, 2), date.day);
}

// Days since 1970-01-01 in the proleptic Gregorian calendar.
std::int64_t DaysOf(const TYmd& date) {
    const int year = date.year - (date.month <= 2);
    const int era = (year >= 0 ? year : year - 399) / 400;
    const int yearOfEra = year - era * 400;
    const int dayOfYear = (153 * (date.month + (date.month > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return std::int64_t(era) * 146097 + dayOfEra - 719468;
}

} // namespace

void ImportDateTime() {
    PyDateTime_IMPORT;
    if (!PyDateTimeAPI)
        throw TPythonRaised{};
}

TValueKind KindOf(engine::TField field) {
    if (field == engine::TField::Birthdate)
        return TValueKind::Date;
    return engine::InfoOf(field).json == engine::TJsonType::Number ? TValueKind::Number
                                                                   : TValueKind::Text;
}

TValueCache::TValueCache(TValueKind kind) : kind_(kind), slots_(Slots) {}

TValueCache::~TValueCache() {
    for (TSlot& slot : slots_)
        Py_XDECREF(slot.object);
}

void TValueCache::StopSharing() {
    sharing_ = false;
    for (TSlot& slot : slots_)
        Py_XDECREF(slot.object);
    slots_ = {};
}

PyObject* TValueCache::Make(std::string_view value) const {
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
        TYmd date;
        if (ParseDate(value, date))
            return Raised(PyDate_FromDate(date.year, date.month, date.day));
        break;
    }
    case TValueKind::Text:
        break;
    }
    return Raised(PyUnicode_FromStringAndSize(value.data(), Py_ssize_t(value.size())));
}

PyObject* TValueCache::Get(std::string_view value) {
    if (value.empty())
        Py_RETURN_NONE;
    if (!sharing_ || value.size() > KeyBytes)
        return Make(value);
    // FNV-1a: the values are short.
    std::uint32_t hash = 2166136261u;
    for (const char c : value)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    TSlot& slot = slots_[hash & (slots_.size() - 1)];
    ++asked_;
    if (slot.object && slot.size == value.size() &&
        std::memcmp(slot.key, value.data(), value.size()) == 0) {
        ++found_;
        Py_INCREF(slot.object);
        return slot.object;
    }
    PyObject* object = Make(value);
    Py_XDECREF(slot.object);
    slot.object = object;
    slot.size = static_cast<std::uint8_t>(value.size());
    std::memcpy(slot.key, value.data(), value.size());
    Py_INCREF(object);
    if (asked_ == TrialValues && asked_ - found_ > FewValues)
        StopSharing();
    return object;
}

TDictMaker::TDictMaker(const std::vector<engine::TColumn>& columns) : values_(columns.size()) {
    for (const engine::TColumn& column : columns) {
        keys_.emplace_back(Raised(
            PyUnicode_FromStringAndSize(column.name.data(), Py_ssize_t(column.name.size()))));
        PyObject* key = keys_.back().Release();
        PyUnicode_InternInPlace(&key);
        keys_.back().Reset(key);
        caches_.emplace_back(KindOf(column.field));
    }
}

void TDictMaker::Append(const engine::TBlock& block, PyObject* list) {
    const std::size_t columns = keys_.size();
    ForEachRecord(block, columns, values_, [&](const std::vector<std::string_view>& values) {
        TRef record(Raised(_PyDict_NewPresized(Py_ssize_t(columns))));
        for (std::size_t column = 0; column < columns; ++column) {
            const TRef value(caches_[column].Get(values[column]));
            if (PyDict_SetItem(record.Get(), keys_[column].Get(), value.Get()) != 0)
                throw TPythonRaised{};
        }
        if (PyList_Append(list, record.Get()) != 0)
            throw TPythonRaised{};
    });
}

TColumnMaker::TColumnMaker(const std::vector<engine::TColumn>& columns, std::uint64_t records)
    : columns_(columns), values_(columns.size()) {
    for (const engine::TColumn& column : columns) {
        const TValueKind kind = KindOf(column.field);
        kinds_.push_back(kind);
        caches_.emplace_back(kind);
        numbers_.emplace_back();
        missing_.emplace_back();
        if (kind == TValueKind::Text) {
            lists_.emplace_back(Raised(PyList_New(Py_ssize_t(records))));
        } else {
            lists_.emplace_back();
            numbers_.back().reserve(records);
        }
    }
}

void TColumnMaker::Append(const engine::TBlock& block) {
    ForEachRecord(
        block, columns_.size(), values_, [&](const std::vector<std::string_view>& values) {
            for (std::size_t column = 0; column < values.size(); ++column) {
                const std::string_view value = values[column];
                switch (kinds_[column]) {
                case TValueKind::Text:
                    PyList_SET_ITEM(lists_[column].Get(), Py_ssize_t(filled_),
                                    caches_[column].Get(value));
                    break;
                case TValueKind::Number: {
                    std::int64_t number = 0;
                    const auto [end, error] =
                        std::from_chars(value.data(), value.data() + value.size(), number);
                    const bool missing =
                        value.empty() || error != std::errc() || end != value.data() + value.size();
                    numbers_[column].push_back(missing ? 0 : number);
                    if (missing && missing_[column].empty())
                        missing_[column].resize(filled_, false);
                    if (!missing_[column].empty())
                        missing_[column].push_back(missing);
                    break;
                }
                case TValueKind::Date: {
                    TYmd date;
                    numbers_[column].push_back(ParseDate(value, date) ? DaysOf(date) : MissingDate);
                    break;
                }
                }
            }
            ++filled_;
        });
}

PyObject* TColumnMaker::Finish() {
    TRef result(Raised(PyDict_New()));
    for (std::size_t column = 0; column < columns_.size(); ++column) {
        const std::string& name = columns_[column].name;
        TRef value;
        if (kinds_[column] == TValueKind::Text) {
            value = std::move(lists_[column]);
        } else {
            const std::vector<std::int64_t>& numbers = numbers_[column];
            TRef bytes(Raised(
                PyBytes_FromStringAndSize(reinterpret_cast<const char*>(numbers.data()),
                                          Py_ssize_t(numbers.size() * sizeof(std::int64_t)))));
            TRef mask;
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
