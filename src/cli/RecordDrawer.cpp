#include "RecordDrawer.h"

#include "RunError.h"

#include <QHash>
#include <numeric>

namespace tavrinel::cli {

TRecordDrawer::TRecordDrawer(const TNamePool& names, const TRowPool* addresses, std::uint64_t seed,
                             bool unique, std::uint64_t count)
    : random_(seed), nameRows_(names.parts.size()),
      addressRows_(addresses ? addresses->parts.size() : 0), unique_(unique) {
    if (!unique_)
        return;
    QHash<QString, std::uint32_t> lineIds;
    lineOf_.reserve(names.nameLines.size());
    for (const QString& line : names.nameLines) {
        auto known = lineIds.constFind(line);
        if (known == lineIds.constEnd())
            known = lineIds.insert(line, static_cast<std::uint32_t>(lineIds.size()));
        lineOf_.push_back(*known);
    }
    if (std::uint64_t(lineIds.size()) < count) {
        throw TRunError("only " + std::to_string(lineIds.size()) +
                        " distinct names match these choices, fewer than the " +
                        std::to_string(count) + " asked for with --unique");
    }
    lineUsed_.assign(std::size_t(lineIds.size()), false);
    order_.resize(lineOf_.size());
    std::iota(order_.begin(), order_.end(), 0u);
}

TRecordDrawer::TDraw TRecordDrawer::Next() {
    TDraw draw;
    draw.name = unique_ ? NextUniqueName() : std::size_t(random_.Below(nameRows_));
    if (addressRows_ > 0)
        draw.address = std::size_t(random_.Below(addressRows_));
    return draw;
}

std::size_t TRecordDrawer::NextUniqueName() {
    // The constructor made sure that enough distinct lines remain.
    for (;;) {
        const std::size_t pick = ordered_ + std::size_t(random_.Below(order_.size() - ordered_));
        std::swap(order_[ordered_], order_[pick]);
        const std::uint32_t row = order_[ordered_++];
        if (!lineUsed_[lineOf_[row]]) {
            lineUsed_[lineOf_[row]] = true;
            return row;
        }
    }
}

} // namespace tavrinel::cli
