// The same synthetic records, 18 columns like `--info both --identity`, either
// as CSV for `sqlite3 .import` or straight into a SQLite table through
// TSqliteTableWriter, so bench/sqlite-write.sh can time the two side by side:
//   sqlite_write_bench csv COUNT FILE
//   sqlite_write_bench insert COUNT FILE
#include "engine/output/SqliteTable.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace tavrinel::engine;

// Each column's type decides how MakePools fills it, and the same list is handed to
// TSqliteTableWriter.
const std::vector<TTableColumn> Columns = {
    {"category", TColumnType::Text},   {"gender", TColumnType::Text},
    {"given_name", TColumnType::Text}, {"middle_initial", TColumnType::Text},
    {"surname", TColumnType::Text},    {"name", TColumnType::Text},
    {"street", TColumnType::Text},     {"city", TColumnType::Text},
    {"state", TColumnType::Text},      {"postcode", TColumnType::Text},
    {"country", TColumnType::Text},    {"telephone", TColumnType::Text},
    {"email", TColumnType::Text},      {"username", TColumnType::Text},
    {"birthdate", TColumnType::Date},  {"age", TColumnType::Integer},
    {"phone_e164", TColumnType::Text}, {"country_code", TColumnType::Text}};

// Every pool holds this many values; Value picks among them by remainder.
constexpr std::size_t PoolSize = 997;

// Per column, a pool of plausible values of about the real lengths.
std::vector<std::vector<std::string>> MakePools() {
    std::vector<std::vector<std::string>> pools(Columns.size());
    for (std::size_t c = 0; c < Columns.size(); ++c) {
        for (std::size_t i = 0; i < PoolSize; ++i) {
            const std::string n = std::to_string(i);
            std::string value;
            // Integers run from 18 to 80. Dates use years 1946 to 2007, months 01 to 09 and days
            // 10 to 19; i 15 gives 1961-07-15. Column 1 alternates Female and Male, and column 3
            // cycles A to Z. Other columns combine the name, " value " and the index, and those
            // whose index is not a multiple of three add a non-ASCII suffix.
            if (Columns[c].type == TColumnType::Integer)
                value = std::to_string(18 + i % 63);
            else if (Columns[c].type == TColumnType::Date)
                value = std::to_string(1946 + i % 62) + "-0" + std::to_string(1 + i % 9) + "-1" +
                        std::to_string(i % 10);
            else if (c == 1)
                value = i % 2 ? "Male" : "Female";
            else if (c == 3)
                value = std::string(1, static_cast<char>('A' + i % 26));
            else
                value = Columns[c].name + " value " + n + (c % 3 ? " Ålesund" : "");
            pools[c].push_back(value);
        }
    }
    return pools;
}

std::string_view Value(const std::vector<std::vector<std::string>>& pools, std::size_t row,
                       std::size_t column) {
    // Neighbouring rows land on different entries. Row 0, column 0 takes entry 0; row 1, column 0
    // takes entry 30; row 0, column 1 takes entry 623.
    return pools[column][(row * 2654435761u + column * 40503u) % PoolSize];
}

void WriteCsv(std::size_t count, const char* path) {
    const auto pools = MakePools();
    std::FILE* out = std::fopen(path, "wb");
    if (!out)
        throw std::runtime_error(std::string(path) + ": cannot be written");
    for (std::size_t c = 0; c < Columns.size(); ++c)
        std::fprintf(out, "%s%s", c ? "," : "", Columns[c].name.c_str());
    // The header and every row end in CRLF.
    std::fputs("\r\n", out);
    for (std::size_t row = 0; row < count; ++row) {
        for (std::size_t c = 0; c < Columns.size(); ++c) {
            const std::string_view value = Value(pools, row, c);
            if (c)
                std::fputc(',', out);
            // Written unquoted, since no pool value holds a comma, quote or line break.
            std::fwrite(value.data(), 1, value.size(), out);
        }
        std::fputs("\r\n", out);
    }
    std::fclose(out);
}

void Insert(std::size_t count, const char* path) {
    const auto pools = MakePools();
    TSqliteTableWriter writer(path, "people", Columns, TExistingTable::Replace);
    // Reused for every row. Its views point into pools, which outlive the writer and its Commit.
    std::vector<std::string_view> values(Columns.size());
    for (std::size_t row = 0; row < count; ++row) {
        for (std::size_t c = 0; c < Columns.size(); ++c)
            values[c] = Value(pools, row, c);
        writer.Insert(values);
    }
    writer.Commit();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s csv|insert COUNT FILE\n", argv[0]);
        // Status 2 is for wrong usage and 1 for a failed run; reaching the end of main returns 0.
        return 2;
    }
    try {
        // std::stoul throws on a non-numeric or out-of-range COUNT, and the handler below turns
        // that into status 1.
        const std::size_t count = std::stoul(argv[2]);
        // Any mode other than "csv" takes the insert path.
        if (std::strcmp(argv[1], "csv") == 0)
            WriteCsv(count, argv[3]);
        else
            Insert(count, argv[3]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
