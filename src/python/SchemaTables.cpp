/*
 * Exposes a schema run to Python as the SchemaEngine class. The constructor reads the schema
 * request, opens the names database and builds the table rows under the database's guard. tables
 * and column_types describe each table's columns, and records produces a range of one table's rows
 * as dicts. Rows are made with the GIL released; then each value becomes an int, Decimal, date,
 * datetime or str by its column's type, and a NULL becomes None.
 */
#include "SchemaTables.h"

#include "PythonValues.h"
#include "ValueRecords.h"
#include "engine/model/Calendar.h"
#include "engine/schema/SchemaFile.h"
#include "engine/schema/SchemaRows.h"

#include <datetime.h>
#include <memory>
#include <optional>
#include <pybind11/stl.h>
#include <variant>

namespace py = pybind11;

namespace tavrinel::python {

namespace {

using engine::TColumnType;

using engine::DigitsValue;

// One value as Python types it: int, decimal.Decimal, datetime.date,
// datetime.datetime or str. A new reference.
PyObject* ValueObject(TColumnType type, std::string_view text, PyObject* decimal) {
    // Dates and timestamps are read at fixed offsets, so text must be laid out as YYYY-MM-DD, with
    // a timestamp's HH:MM:SS from offset 11. For example, 2001-02-03 04:05:06 yields 2001, 2, 3,
    // 4, 5, 6, with no microseconds.
    switch (type) {
    case TColumnType::Integer:
    case TColumnType::BigInteger:
        return PyLong_FromLongLong(DigitsValue(text, 0, text.size()));
    case TColumnType::Decimal:
        // Decimal is built from a str of the text, so the digits keep their written precision.
        return PyObject_CallOneArg(
            decimal,
            TRef(PyUnicode_DecodeUTF8(text.data(), Py_ssize_t(text.size()), "strict")).Get());
    case TColumnType::Date:
        return PyDate_FromDate(int(DigitsValue(text, 0, 4)), int(DigitsValue(text, 5, 2)),
                               int(DigitsValue(text, 8, 2)));
    case TColumnType::Timestamp:
        return PyDateTime_FromDateAndTime(
            int(DigitsValue(text, 0, 4)), int(DigitsValue(text, 5, 2)),
            int(DigitsValue(text, 8, 2)), int(DigitsValue(text, 11, 2)),
            int(DigitsValue(text, 14, 2)), int(DigitsValue(text, 17, 2)), 0);
    case TColumnType::Text:
    case TColumnType::Uuid:
        break;
    }
    // Text and UUIDs become a strictly decoded UTF-8 str, which fails with a null result on bytes
    // that aren't UTF-8.
    return PyUnicode_DecodeUTF8(text.data(), Py_ssize_t(text.size()), "strict");
}

// A column's type as the package names it, one word for each Python type
// ValueObject makes.
const char* TypeWord(TColumnType type) {
    switch (type) {
    case TColumnType::Integer:
    case TColumnType::BigInteger:
        return "integer";
    case TColumnType::Decimal:
        return "decimal";
    case TColumnType::Date:
        return "date";
    case TColumnType::Timestamp:
        return "timestamp";
    case TColumnType::Text:
    case TColumnType::Uuid:
        break;
    }
    return "text";
}

// A schema run held for Python; calls may make rows from several threads.
class TSchemaEngine {
public:
    TSchemaEngine(const std::string& schemaPath, const engine::TDatabaseChoice& database,
                  std::optional<std::uint64_t> seed, const std::string& asOf,
                  const std::string& countScale) {
        engine::TRequestWords words;
        words.schema = schemaPath;
        words.seed = seed ? std::to_string(*seed) : std::string();
        words.asOf = asOf;
        words.countScale = countScale;
        // std::get throws bad_variant_access if the request's content is not a schema job.
        job_ = std::get<engine::TSchemaJob>(
            engine::ContentOf(engine::RequestOf(words, engine::TSpelling::Keyword)));
        database_ = std::make_unique<engine::TNamesDatabase>(database, engine::TSpelling::Keyword);
        // The shared database is made from the connection of database_, and tables_ from the
        // shared database, so they are built in this order.
        shared_ = std::make_unique<engine::TSharedDatabase>(database_->Connection());
        database_->Guarded([&] {
            tables_ = std::make_unique<engine::TSchemaRows>(*shared_, job_.schema, job_.settings,
                                                            database_->Path());
        });
    }

    std::uint64_t Seed() const { return job_.settings.seed; }
    // The as-of date as an ISO 8601 string.
    std::string AsOf() const { return job_.settings.asOf.toString(Qt::ISODate).toStdString(); }

    // (name, rows, column names) of each table, parents first.
    py::list Tables() const {
        py::list tables;
        for (const engine::TTableShape& table : tables_->Tables()) {
            py::list columns;
            for (const engine::TTableColumn& column : table.columns)
                columns.append(py::str(column.name));
            tables.append(py::make_tuple(table.name, table.count, columns));
        }
        return tables;
    }

    // For each table, parents first, each column's type and whether it can
    // be NULL: what a DataFrame's dtypes follow.
    py::list ColumnTypes() const {
        py::list tables;
        for (const engine::TTableShape& table : tables_->Tables()) {
            py::list columns;
            for (const engine::TTableColumn& column : table.columns)
                columns.append(py::make_tuple(TypeWord(column.type), !column.notNull));
            tables.append(columns);
        }
        return tables;
    }

    // Rows [first, last) of table `index` as dicts.
    py::list Records(std::size_t index, std::uint64_t first, std::uint64_t last) {
        // at throws out_of_range for an unknown table index.
        const engine::TTableShape& table = tables_->Tables().at(index);
        // The range is clamped to the table, and an inverted one becomes empty. With 100 rows,
        // first 90 and last 200 give rows 90 to 99, while first 120 gives none.
        last = std::min(last, table.count);
        first = std::min(first, last);
        engine::TBlock rows;
        {
            // The GIL is released only while the engine makes rows, and no Python object is
            // touched inside.
            const py::gil_scoped_release release;
            engine::TRowScratch scratch;
            database_->Guarded([&] { tables_->Rows(index, first, last, rows, scratch); });
        }
        // decimal.Decimal is looked up once per call, after the GIL is back.
        const py::object decimal = py::module_::import("decimal").attr("Decimal");
        std::vector<py::str> keys;
        for (const engine::TTableColumn& column : table.columns)
            keys.emplace_back(column.name);
        // The list is made at its final size and filled by index.
        py::list records(static_cast<std::size_t>(last - first));
        std::size_t at = 0;
        std::size_t begin = 0;
        for (std::size_t row = 0; row < last - first; ++row) {
            py::dict record;
            // rows holds row after row, one value per column; at walks ends and nulls together,
            // and each value runs from the previous end to its own.
            for (std::size_t column = 0; column < keys.size(); ++column, ++at) {
                const std::string_view text =
                    std::string_view(rows.bytes).substr(begin, rows.ends[at] - begin);
                begin = rows.ends[at];
                // begin has already moved past a NULL's text, so skipping it keeps later values
                // aligned.
                if (rows.nulls[at]) {
                    record[keys[column]] = py::none();
                    continue;
                }
                PyObject* value = ValueObject(table.columns[column].type, text, decimal.ptr());
                // A null from ValueObject comes with a Python error set, which error_already_set
                // takes up.
                if (!value)
                    throw py::error_already_set();
                // reinterpret_steal takes over the new reference ValueObject returned.
                record[keys[column]] = py::reinterpret_steal<py::object>(value);
            }
            records[row] = std::move(record);
        }
        return records;
    }

private:
    // Declared in build order, so they are destroyed in reverse: tables_ first, database_ last.
    engine::TSchemaJob job_;
    std::unique_ptr<engine::TNamesDatabase> database_;
    std::unique_ptr<engine::TSharedDatabase> shared_;
    std::unique_ptr<engine::TSchemaRows> tables_;
};

} // namespace

void BindSchema(py::module_& module) {
    // The datetime C API must be imported before ValueObject makes any date or datetime.
    PyDateTime_IMPORT;
    if (!PyDateTimeAPI)
        throw py::error_already_set();
    // Calls given ready construct TThreadStorageReady before they run; the seed and as_of
    // properties are bound without it.
    const auto ready = py::call_guard<TThreadStorageReady>();
    py::class_<TSchemaEngine>(module, "SchemaEngine")
        .def(py::init([](const std::string& schema, const std::string& database, bool named,
                         const std::string& searched, std::optional<std::uint64_t> seed,
                         const std::string& asOf, const std::string& countScale) {
                 return std::make_unique<TSchemaEngine>(
                     schema, engine::TDatabaseChoice{database, named, searched}, seed, asOf,
                     countScale);
             }),
             py::arg("schema"), py::arg("database"), py::arg("named"), py::arg("searched"),
             py::arg("seed"), py::arg("as_of"), py::arg("count_scale"), ready)
        .def_property_readonly("seed", &TSchemaEngine::Seed)
        .def_property_readonly("as_of", &TSchemaEngine::AsOf)
        .def("tables", &TSchemaEngine::Tables, ready)
        .def("column_types", &TSchemaEngine::ColumnTypes, ready)
        .def("records", &TSchemaEngine::Records, py::arg("table"), py::arg("first"),
             py::arg("last"), ready);
}

} // namespace tavrinel::python
