#pragma once

// Makes the rows of a schema's tables. Every value of row i of table T is a
// function of the seed, T and i alone: a child row works out its parent's
// row from its own, and the parent's values from that row, so no table is
// held in memory and any stretch of any table can be made on its own.

#include "Schema.h"
#include "engine/model/Block.h"
#include "engine/people/RecordSource.h"
#include "engine/people/RowTable.h"

#include <QDate>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavrinel::engine {

struct TSchemaSettings {
    std::uint64_t seed = 0;
    QDate asOf;
    // Every table's count is multiplied by this (at least one row each).
    double countScale = 1;
};

// What one thread keeps while it makes rows: for each table, the people it
// made last, which the next columns and rows mostly ask for again.
struct TRowScratch {
    std::vector<TPeopleValues::TRecords> tables;
};

class TSchemaRows {
public:
    // Reads what the tables' people need and refuses, before anything is
    // written, a unique column whose values cannot cover its table.
    TSchemaRows(TSharedDatabase& database, const TSchema& schema, const TSchemaSettings& settings,
                const std::string& databaseName);
    ~TSchemaRows();
    TSchemaRows(const TSchemaRows&) = delete;
    TSchemaRows& operator=(const TSchemaRows&) = delete;

    // Parents before children.
    const std::vector<TTableShape>& Tables() const { return shapes_; }
    // Rows [first, last) of table `table` (an index into Tables()), appended.
    // Safe from several threads, each with a scratch of its own.
    void Rows(std::size_t table, std::uint64_t first, std::uint64_t last, TBlock& out,
              TRowScratch& scratch) const;

    class TTable;

private:
    std::vector<std::unique_ptr<TTable>> tables_;
    std::vector<TTableShape> shapes_;
};

} // namespace tavrinel::engine
