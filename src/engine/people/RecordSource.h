#pragma once

// Makes the records of a run: record i's rows and drawn fields come from
// generators keyed by the seed and i, so that any stretch of the run can be
// made on its own and on any thread.

#include "ColumnPlan.h"
#include "FieldValues.h"
#include "PeopleRows.h"
#include "UniqueLines.h"
#include "UniqueValues.h"
#include "engine/formats/Format.h"
#include "engine/model/Block.h"
#include "engine/model/Plan.h"
#include "identity/Identity.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tavrinel::engine {

class TRecordSource {
public:
    // Reads what every record needs up front; raises TRunError when the
    // filter matches nothing, or with --unique when too few names exist.
    TRecordSource(TSharedDatabase& database, const TRecordPlan& plan, const TFormat& format,
                  const std::string& databaseName);
    ~TRecordSource();

    // Appends records [first, last) in the format; safe from several threads.
    void Append(TBlock& block, std::uint64_t first, std::uint64_t last) const;
    // The same for the records `records` names, in that order, their rows
    // read from the database together.
    void Append(TBlock& block, const std::vector<std::uint64_t>& records) const;

private:
    // Appends `count` records, the i-th being record indexOf(i).
    template <typename TIndexOf>
    void AppendEach(TBlock& block, std::size_t count, TIndexOf indexOf) const;
    struct TDraw {
        std::uint32_t name = 0;
        std::uint32_t address = 0;
        std::uint32_t line = 0;
        TUniqueKeys keys;
    };

    std::string RenderName(const TFieldReader& field) const;
    std::string RenderAddress(const TFieldReader& field) const;
    TDraw Draw(std::uint64_t index) const;
    std::vector<std::string> RenderValues(const std::vector<std::size_t>& columns,
                                          const TRowContext& row) const;
    void CheckBirthYears() const;
    void CheckNationalIdBirthYears() const;
    TRowFacts FactsOf(TPackedValues name, TPackedValues address) const;
    // Where a block's records make their drawn values.
    struct TRecordRoom {
        std::string userName;
        std::string value;
        std::vector<std::string> rendered;
    };
    std::size_t DrawRecordValues(std::uint64_t index, const TDraw& draw,
                                 const TPackedValues& nameRow, const TPackedValues& addressRow,
                                 TRecordRoom& room) const;

    const TRecordPlan& plan_;
    const TFormat& format_;
    const TColumnPlan columns_;
    const TBirthDateDrawer birthDates_;
    TPeopleRows rows_;
    std::unique_ptr<TIdentityNumbers> identityNumbers_;
    TDrawSettings drawSettings_;
    std::optional<TUniqueLines> unique_;
    // Under --unique-fields.
    bool uniquePhones_ = false;
    std::optional<TUniqueValues> uniqueValues_;
};

// People handed over as values, each field as it is rather than rendered in
// an output format: the source and the plan it reads, owned together.
class TPeopleValues {
public:
    // The records a thread made last, which its next asks mostly want again:
    // a stretch [first, last), or the records `scattered` names, in order;
    // and the one record last made alone, for an ask neither holds.
    struct TRecords {
        TBlock values;
        std::uint64_t first = 0;
        std::uint64_t last = 0;
        std::vector<std::uint64_t> scattered;
        TBlock alone;
        std::optional<std::uint64_t> aloneRecord;
    };

    TPeopleValues(TSharedDatabase& database, TRecordPlan plan, const std::string& databaseName);
    TPeopleValues(const TPeopleValues&) = delete;
    TPeopleValues& operator=(const TPeopleValues&) = delete;

    const TRecordPlan& Plan() const { return plan_; }
    // Appends records [first, last) to `block`: each record's values in the
    // order of the plan's columns, one after another, their ends in
    // block.ends; safe from several threads, each with a block of its own.
    void Append(TBlock& block, std::uint64_t first, std::uint64_t last) const {
        source_.Append(block, first, last);
    }
    // The same into `records`, emptied first.
    void Make(TRecords& records, std::uint64_t first, std::uint64_t last) const;
    // Records `wanted` (in increasing order, each once) into `records`,
    // emptied first: the rows they read are fetched together.
    void MakeSome(TRecords& records, std::vector<std::uint64_t> wanted) const;
    // The value of column `column` of the plan in record `record`, made on
    // its own when `records` does not hold it; safe from several threads,
    // each with records of its own.
    std::string_view Value(TRecords& records, std::uint64_t record, std::size_t column) const;

private:
    const TRecordPlan plan_;
    const std::unique_ptr<TFormat> format_;
    const TRecordSource source_;
};

} // namespace tavrinel::engine
