/*
 * Turns the values format's blocks into records: each `ends` entry closes one value, and each run
 * of as many entries as there are columns goes to the target as one Insert.
 */
#include "RecordTarget.h"

#include <cassert>

namespace tavrinel::engine {

// A run of records has no bytes around them.
void TRecordSink::Write(std::string_view bytes) {
    assert(bytes.empty());
    (void)bytes;
}

void TRecordSink::Write(const TBlock& block) {
    assert(block.ends.size() % values_.size() == 0);
    const bool mayBeNull = !block.nulls.empty();
    // Empty nulls tell the target that no value is NULL, so blocks without nulls skip them.
    nulls_.assign(mayBeNull ? values_.size() : 0, false);
    std::size_t begin = 0;
    for (std::size_t next = 0; next < block.ends.size();) {
        for (std::size_t column = 0; column < values_.size(); ++column, ++next) {
            const std::size_t end = block.ends[next];
            values_[column] = std::string_view(block.bytes).substr(begin, end - begin);
            if (mayBeNull)
                nulls_[column] = block.nulls[next];
            begin = end;
        }
        target_.Insert(values_, nulls_);
    }
}

} // namespace tavrinel::engine
