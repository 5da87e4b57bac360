#include "SchemaTables.h"

#include "PythonValues.h"
#include "ValueRun.h"
#include "engine/people/NamesDatabase.h"
#include "engine/request/Settings.h"
#include "engine/schema/SchemaFile.h"
#include "engine/schema/SchemaRun.h"
#include "store/Errors.h"
#include "store/SQLConnection.h"

#include <charconv>
#include <datetime.h>
#include <memory>
#include <optional>
#include <pybind11/stl.h>
#include <random>

namespace py = pybind11;

namespace tavrinel::python {

namespace {

using engine::TColumnType;

std::int64_t Digits(std::string_view text, std::size_t at, std::size_t count) {
    std::int64_t value = 0;
    std::from_chars(text.data() + at, text.data() + at + count, value);
    return value;
}

// One value as Python types it: int, decimal.Decimal, datetime.date,
// datetime.datetime or str. A new reference.
PyObject* ValueObject(TColumnType type, std::string_view text, PyObject* decimal) {
    switch (type) {
    case TColumnType::Integer:
    case TColumnType::BigInteger:
        return PyLong_FromLongLong(Digits(text, 0, text.size()));
    case TColumnType::Decimal:
        return PyObject_CallOneArg(
            decimal,
            TRef(PyUnicode_DecodeUTF8(text.data(), Py_ssize_t(text.size()), "strict")).Get());
    case TColumnType::Date:
        return PyDate_FromDate(int(Digits(text, 0, 4)), int(Digits(text, 5, 2)),
                               int(Digits(text, 8, 2)));
    case TColumnType::Timestamp:
        return PyDateTime_FromDateAndTime(int(Digits(text, 0, 4)), int(Digits(text, 5, 2)),
                                          int(Digits(text, 8, 2)), int(Digits(text, 11, 2)),
                                          int(Digits(text, 14, 2)), int(Digits(text, 17, 2)), 0);
    case TColumnType::Text:
    case TColumnType::Uuid:
        break;
    }
    return PyUnicode_DecodeUTF8(text.data(), Py_ssize_t(text.size()), "strict");
}

// A schema run held for Python; calls may make rows from several threads.
class TSchemaEngine {
public:
    TSchemaEngine(const std::string& schemaPath, const std::string& database,
                  const std::string& searched, std::optional<std::uint64_t> seed,
                  const std::string& asOf, double countScale)
        : schema_(engine::ReadSchemaFile(schemaPath)) {
        if (!(countScale > 0) || !(countScale <= 1e12))
            throw engine::TUsageError("count_scale \"" + std::to_string(countScale) +
                                      "\" is not a number above 0 (such as 0.01, 1 or 100)");
        settings_.databasePath = database;
        settings_.searched = searched;
        run_.seed = seed ? *seed : schema_.seed ? *schema_.seed : FreshSeed();
        run_.asOf = !asOf.empty() || !schema_.asOf
                        ? engine::AsOfDateOf(asOf, engine::TSpelling::Keyword)
                        : *schema_.asOf;
        run_.countScale = countScale;
        try {
            connection_ = std::make_unique<TSQLConnection>(QString::fromStdString(database),
                                                           TSQLConnection::TAccess::ReadOnly);
            engine::RequireNamesDatabase(*connection_, database,
                                         searched.empty() ? "" : "; name one with database=");
            shared_ = std::make_unique<engine::TSharedDatabase>(*connection_);
            tables_ = std::make_unique<engine::TSchemaRun>(*shared_, schema_, run_, database);
        } catch (const EDatabaseError& error) {
            RethrowDatabaseError(settings_, error);
        }
    }

    std::uint64_t Seed() const { return run_.seed; }
    std::string AsOf() const { return run_.asOf.toString(Qt::ISODate).toStdString(); }

    // (name, rows, column names) of each table, parents first.
    py::list Tables() const {
        py::list tables;
        for (const engine::TTableShape& table : tables_->Tables()) {
            py::list columns;
            for (const engine::TSqlColumn& column : table.columns)
                columns.append(py::str(column.name));
            tables.append(py::make_tuple(table.name, table.count, columns));
        }
        return tables;
    }

    // Rows [first, last) of table `index` as dicts.
    py::list Records(std::size_t index, std::uint64_t first, std::uint64_t last) {
        const engine::TTableShape& table = tables_->Tables().at(index);
        last = std::min(last, table.count);
        first = std::min(first, last);
        engine::TBlock rows;
        {
            const py::gil_scoped_release release;
            engine::TRowScratch scratch;
            try {
                tables_->Rows(index, first, last, rows, scratch);
            } catch (const EDatabaseError& error) {
                RethrowDatabaseError(settings_, error);
            }
        }
        const py::object decimal = py::module_::import("decimal").attr("Decimal");
        std::vector<py::str> keys;
        for (const engine::TSqlColumn& column : table.columns)
            keys.emplace_back(column.name);
        py::list records(static_cast<std::size_t>(last - first));
        std::size_t at = 0;
        std::size_t begin = 0;
        for (std::size_t row = 0; row < last - first; ++row) {
            py::dict record;
            for (std::size_t column = 0; column < keys.size(); ++column, ++at) {
                const std::string_view text =
                    std::string_view(rows.bytes).substr(begin, rows.ends[at] - begin);
                begin = rows.ends[at];
                if (rows.nulls[at]) {
                    record[keys[column]] = py::none();
                    continue;
                }
                PyObject* value = ValueObject(table.columns[column].type, text, decimal.ptr());
                if (!value)
                    throw py::error_already_set();
                record[keys[column]] = py::reinterpret_steal<py::object>(value);
            }
            records[row] = std::move(record);
        }
        return records;
    }

private:
    static std::uint64_t FreshSeed() {
        std::random_device device;
        return std::uint64_t(device()) << 32 ^ device();
    }

    engine::TSchema schema_;
    TGeneratorSettings settings_;
    engine::TSchemaRunSettings run_;
    std::unique_ptr<TSQLConnection> connection_;
    std::unique_ptr<engine::TSharedDatabase> shared_;
    std::unique_ptr<engine::TSchemaRun> tables_;
};

} // namespace

void BindSchema(py::module_& module) {
    PyDateTime_IMPORT;
    if (!PyDateTimeAPI)
        throw py::error_already_set();
    py::class_<TSchemaEngine>(module, "SchemaEngine")
        .def(py::init<const std::string&, const std::string&, const std::string&,
                      std::optional<std::uint64_t>, const std::string&, double>(),
             py::arg("schema"), py::arg("database"), py::arg("searched"), py::arg("seed"),
             py::arg("as_of"), py::arg("count_scale"))
        .def_property_readonly("seed", &TSchemaEngine::Seed)
        .def_property_readonly("as_of", &TSchemaEngine::AsOf)
        .def("tables", &TSchemaEngine::Tables)
        .def("records", &TSchemaEngine::Records, py::arg("table"), py::arg("first"),
             py::arg("last"));
}

} // namespace tavrinel::python
