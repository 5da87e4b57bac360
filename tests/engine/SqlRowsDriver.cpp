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

std::vector<TSqlColumn> ColumnsOf(const QJsonObject& record) {
    std::vector<TSqlColumn> columns;
    for (auto field = record.begin(); field != record.end(); ++field) {
        const std::string name = field.key().toStdString();
        const TColumnType type = field.value().isDouble() || name == "age" ? TColumnType::Integer
                                 : name == "birthdate"                     ? TColumnType::Date
                                                                           : TColumnType::Text;
        columns.push_back({name, type});
    }
    return columns;
}

std::vector<std::string> ValuesOf(const QJsonObject& record,
                                  const std::vector<TSqlColumn>& columns) {
    std::vector<std::string> values;
    for (const TSqlColumn& column : columns) {
        const QJsonValue value = record.value(QString::fromStdString(column.name));
        values.push_back(value.isDouble() ? std::to_string(value.toInteger())
                                          : value.toString().toStdString());
    }
    return values;
}

std::vector<std::string_view> Views(const std::vector<std::string>& values) {
    return {values.begin(), values.end()};
}

// Reads the records one by one, so millions of them need little memory.
class TJsonLinesReader {
public:
    explicit TJsonLinesReader(std::istream& in) : in_(in) { Next(); }

    bool AtEnd() const { return atEnd_; }
    const QJsonObject& Record() const { return record_; }
    void Next() {
        std::string line;
        atEnd_ = !std::getline(in_, line);
        if (!atEnd_)
            record_ = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
    }

private:
    std::istream& in_;
    QJsonObject record_;
    bool atEnd_ = false;
};

void WriteSql(const TDriverOptions& options, TJsonLinesReader& records) {
    const TSqlDialect dialect = *options.dialect;
    const std::vector<TSqlColumn> columns = ColumnsOf(records.Record());
    const std::size_t batch = std::min(options.batch, MaxBatchRows(dialect));
    std::cout << LoadStart(dialect, options.table, columns, options.createTable);
    const std::string head = InsertHead(dialect, options.table, columns);
    for (std::size_t row = 0; !records.AtEnd(); ++row) {
        const std::vector<std::string> values = ValuesOf(records.Record(), columns);
        records.Next();
        const bool closes = records.AtEnd() || (row + 1) % batch == 0;
        std::cout << (row % batch == 0 ? head : "") << ValuesRow(dialect, columns, Views(values))
                  << (closes ? ";\n" : ",\n");
    }
    std::cout << CommitTransaction(dialect);
}

void WriteSqlite(const TDriverOptions& options, TJsonLinesReader& records) {
    const std::vector<TSqlColumn> columns = ColumnsOf(records.Record());
    TSqliteTableWriter writer(options.sqliteFile, options.table, columns, options.existing);
    for (; !records.AtEnd(); records.Next())
        writer.Insert(Views(ValuesOf(records.Record(), columns)));
    writer.Commit();
}

} // namespace

int main(int argc, char** argv) {
    try {
        const TDriverOptions options = ParseOptions(argc, argv);
        TJsonLinesReader records(std::cin);
        if (records.AtEnd())
            throw std::runtime_error("no records on standard input");
        if (options.dialect)
            WriteSql(options, records);
        else
            WriteSqlite(options, records);
        return std::cout.flush() ? 0 : 1;
    } catch (const std::exception& error) {
        std::cerr << "tavrinel-sql-rows: " << error.what() << "\n";
        return 1;
    }
}
