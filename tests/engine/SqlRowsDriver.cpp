// Turns JSON Lines records into SQL for a dialect, or into a table of a SQLite
// file, through the engine's SQL pieces, so the scripts under
// tests/databases/ can load the same rows into real servers:
//   tavrinel-sql-rows --dialect D --table T [--create-table] [--batch N] < rows.jsonl
//   tavrinel-sql-rows --sqlite FILE --table T [--append | --replace] < rows.jsonl
// Numbers and "age" become Integer columns, "birthdate" a Date column, the
// rest Text.
#include "engine/SqlDialect.h"
#include "engine/SqliteTable.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace tavrinel::engine;

struct TDriverOptions {
    std::optional<TSqlDialect> dialect;
    std::string sqliteFile;
    std::string table = "people";
    bool createTable = false;
    std::size_t batch = 500;
    TExistingTable existing = TExistingTable::Refuse;
};

TDriverOptions ParseOptions(int argc, char** argv) {
    TDriverOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc)
                throw std::runtime_error(option + " needs a value");
            return argv[++i];
        };
        if (option == "--dialect")
            options.dialect = ParseDialect(next());
        else if (option == "--sqlite")
            options.sqliteFile = next();
        else if (option == "--table")
            options.table = next();
        else if (option == "--create-table")
            options.createTable = true;
        else if (option == "--batch")
            options.batch = std::max<std::size_t>(1, std::stoul(next()));
        else if (option == "--append")
            options.existing = TExistingTable::Append;
        else if (option == "--replace")
            options.existing = TExistingTable::Replace;
        else
            throw std::runtime_error("unknown option " + option);
    }
    if (options.dialect.has_value() == !options.sqliteFile.empty())
        throw std::runtime_error("give either --dialect or --sqlite");
    return options;
}

struct TRows {
    std::vector<TSqlColumn> columns;
    std::vector<std::vector<std::string>> values;
};

TRows ReadJsonLines(std::istream& in) {
    TRows rows;
    std::string line;
    while (std::getline(in, line)) {
        const QJsonObject record =
            QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        if (rows.columns.empty()) {
            for (auto field = record.begin(); field != record.end(); ++field) {
                const std::string name = field.key().toStdString();
                const TColumnType type = field.value().isDouble() || name == "age"
                                             ? TColumnType::Integer
                                         : name == "birthdate" ? TColumnType::Date
                                                               : TColumnType::Text;
                rows.columns.push_back({name, type});
            }
        }
        std::vector<std::string> values;
        for (const TSqlColumn& column : rows.columns) {
            const QJsonValue value = record.value(QString::fromStdString(column.name));
            values.push_back(value.isDouble() ? std::to_string(value.toInteger())
                                              : value.toString().toStdString());
        }
        rows.values.push_back(std::move(values));
    }
    return rows;
}

std::vector<std::string_view> Views(const std::vector<std::string>& values) {
    return {values.begin(), values.end()};
}

void WriteSql(const TDriverOptions& options, const TRows& rows) {
    const TSqlDialect dialect = *options.dialect;
    const std::size_t batch = std::min(options.batch, MaxBatchRows(dialect));
    std::cout << SessionPreamble(dialect) << BeginTransaction(dialect);
    if (options.createTable)
        std::cout << CreateTable(dialect, options.table, rows.columns);
    const std::string head = InsertHead(dialect, options.table, rows.columns);
    for (std::size_t i = 0; i < rows.values.size(); ++i) {
        const bool last = i + 1 == rows.values.size() || (i + 1) % batch == 0;
        std::cout << (i % batch == 0 ? head : "")
                  << ValuesRow(dialect, rows.columns, Views(rows.values[i]))
                  << (last ? ";\n" : ",\n");
    }
    std::cout << CommitTransaction(dialect);
}

void WriteSqlite(const TDriverOptions& options, const TRows& rows) {
    TSqliteTableWriter writer(options.sqliteFile, options.table, rows.columns, options.existing);
    for (const auto& values : rows.values)
        writer.Insert(Views(values));
    writer.Commit();
}

} // namespace

int main(int argc, char** argv) {
    try {
        const TDriverOptions options = ParseOptions(argc, argv);
        const TRows rows = ReadJsonLines(std::cin);
        if (options.dialect)
            WriteSql(options, rows);
        else
            WriteSqlite(options, rows);
        return std::cout.flush() ? 0 : 1;
    } catch (const std::exception& error) {
        std::cerr << "tavrinel-sql-rows: " << error.what() << "\n";
        return 1;
    }
}
