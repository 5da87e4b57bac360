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
    std::size_t begin = 0;
    for (std::size_t next = 0; next < block.ends.size();) {
        for (std::string_view& value : values_) {
            const std::size_t end = block.ends[next++];
            value = std::string_view(block.bytes).substr(begin, end - begin);
            begin = end;
        }
        target_.Insert(values_);
    }
}

} // namespace tavrinel::engine
