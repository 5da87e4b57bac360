#pragma once

// Targets that take a run record by record, as values rather than bytes: a
// SQLite table now, other databases later.

#include "OrderedWriter.h"

#include <string_view>
#include <vector>

namespace tavrinel::engine {

class TRecordTarget {
public:
    virtual ~TRecordTarget() = default;
    // One record's values in the order of the columns, as their columns
    // type them (whole numbers and dates as their text), with NULL where
    // `nulls` says so (empty: none).
    virtual void Insert(const std::vector<std::string_view>& values,
                        const std::vector<bool>& nulls) = 0;
};

// Takes the blocks the values format makes and hands their records to a target.
class TRecordSink final : public TBlockSink {
public:
    TRecordSink(TRecordTarget& target, std::size_t columns) : target_(target), values_(columns) {}
    void Write(std::string_view bytes) override;
    void Write(const TBlock& block) override;

private:
    TRecordTarget& target_;
    std::vector<std::string_view> values_;
    std::vector<bool> nulls_;
};

} // namespace tavrinel::engine
