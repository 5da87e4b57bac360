#pragma once

// With --unique: the distinct name lines a run's names show, each with the
// rows that show it, taken in a keyed pseudo-random order.

#include "engine/model/UniqueOrder.h"
#include "generation/Selection.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavrinel::engine {

class TPeopleRows;
class TRowTable;

class TUniqueLines {
public:
    // Raises TTooFewValues when fewer distinct lines than `count` match, its
    // message ending with `askedWith`: the option that asked, and what would
    // give more.
    TUniqueLines(const TPeopleRows& rows, TNameFormat format, std::uint64_t seed,
                 std::uint64_t count, const std::string& askedWith);

    // The line of record `index`, and the row of a line: the line's own key
    // picks which of its rows shows it.
    std::uint32_t LineOf(std::uint64_t index) const {
        return static_cast<std::uint32_t>(order_->At(index));
    }
    std::uint32_t RowOfLine(std::uint32_t line) const;

    // User names belong to the lines rather than to the records: each line's
    // is drawn from its own key, and clashes are settled once, over all lines
    // in their order, so that record i's user name stays a function of the
    // seed and i. A loaded name row keeps its romanised given name and
    // surname after its first `romanisedAt` values.
    void MakeUserNames(const TRowTable& names, std::size_t romanisedAt);
    // Null until MakeUserNames.
    const std::string* UserNameOf(std::uint32_t line) const {
        return userNames_.empty() ? nullptr : &userNames_[line];
    }

private:
    std::uint64_t seed_;
    // Line l's rows are lineRows_[lineStart_[l] .. lineStart_[l+1]).
    std::vector<std::uint32_t> lineStart_;
    std::vector<std::uint32_t> lineRows_;
    std::optional<TUniqueOrder> order_;
    std::vector<std::string> userNames_;
};

} // namespace tavrinel::engine
