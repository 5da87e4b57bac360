#include "Weights.h"

#include "SourceError.h"
#include "generation/Random.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace tavrinel::databuild {

namespace {

constexpr qsizetype MaxWholeDigits = 9;

bool AllDigits(QStringView text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

Weight DigitsValue(QStringView digits) {
    Weight value = 0;
    for (const QChar c : digits)
        value = value * 10 + static_cast<Weight>(c.unicode() - u'0');
    return value;
}

std::optional<Weight> PositiveOrNothing(Weight value) {
    return value > 0 ? std::optional<Weight>(value) : std::nullopt;
}

} // namespace

std::optional<Weight> ParseWeight(QStringView text) {
    const qsizetype point = text.indexOf(u'.');
    const QStringView whole = point < 0 ? text : text.first(point);
    const QStringView fraction = point < 0 ? QStringView() : text.sliced(point + 1);
    if (!AllDigits(whole) || whole.size() > MaxWholeDigits)
        return std::nullopt;
    if (point >= 0 && (!AllDigits(fraction) || fraction.size() > WeightDecimals))
        return std::nullopt;
    Weight value = DigitsValue(whole);
    for (int i = 0; i < WeightDecimals; ++i)
        value = value * 10 + (i < fraction.size() ? DigitsValue(fraction.sliced(i, 1)) : 0);
    return PositiveOrNothing(value);
}

std::optional<Weight> ParseWholeWeight(QStringView text) {
    if (!AllDigits(text) || text.size() > MaxWholeDigits + WeightDecimals)
        return std::nullopt;
    return PositiveOrNothing(DigitsValue(text));
}

std::vector<Weight> WeightsOf(const std::vector<WeightedText>& entries) {
    std::vector<Weight> weights;
    weights.reserve(entries.size());
    for (const WeightedText& entry : entries)
        weights.push_back(entry.weight);
    return weights;
}

Weight ReadWeight(const QString& text, const QString& path, int line) {
    if (const std::optional<Weight> weight = ParseWeight(text))
        return *weight;
    throw SourceError(
        QStringLiteral("%1:%2: weight \"%3\" is not a positive number such as 38, 2.9 or 0.012")
            .arg(path)
            .arg(line)
            .arg(text));
}

Weight ReadWholeWeight(const QString& text, const QString& path, int line) {
    if (const std::optional<Weight> weight = ParseWholeWeight(text))
        return *weight;
    throw SourceError(QStringLiteral("%1:%2: \"%3\" is not a positive whole number such as 47000")
                          .arg(path)
                          .arg(line)
                          .arg(text));
}

void CommonestFirst::Check(Weight weight, const QString& text, int line) {
    if (previous_ && weight > *previous_)
        throw SourceError(
            QStringLiteral("%1:%2: %3 is more than the %4 of the row before: list commonest first")
                .arg(path_)
                .arg(line)
                .arg(text, previousText_));
    previous_ = weight;
    previousText_ = text;
}

WeightedPicker::WeightedPicker(const std::vector<Weight>& weights) {
    Weight total = 0;
    runningTotals_.reserve(weights.size());
    for (const Weight weight : weights) {
        if (weight > UINT64_MAX - total)
            throw std::invalid_argument("the weights add up to more than 64 bits hold");
        total += weight;
        runningTotals_.push_back(total);
    }
    if (total == 0)
        throw std::invalid_argument("nothing to draw: no weight above zero");
}

std::size_t WeightedPicker::Pick(Random& random) const {
    const Weight ticket = random.Below(runningTotals_.back());
    const auto it = std::upper_bound(runningTotals_.begin(), runningTotals_.end(), ticket);
    return static_cast<std::size_t>(it - runningTotals_.begin());
}

std::vector<std::size_t> Apportion(const std::vector<Weight>& weights, int count, Random& random) {
    const WeightedPicker picker(weights); // checks the total
    const Weight total = std::accumulate(weights.begin(), weights.end(), Weight(0));
    const auto rows = static_cast<Weight>(count);
    std::vector<std::size_t> indexes;
    std::vector<Weight> remainders;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        if (rows != 0 && weights[i] > UINT64_MAX / rows)
            throw std::invalid_argument("a weight times the number of rows overflows 64 bits");
        const Weight scaled = weights[i] * rows;
        indexes.insert(indexes.end(), scaled / total, i);
        remainders.push_back(scaled % total);
    }
    if (indexes.size() < rows) {
        const WeightedPicker leftOver(remainders);
        while (indexes.size() < rows)
            indexes.push_back(leftOver.Pick(random));
    }
    for (std::size_t i = indexes.size(); i > 1; --i)
        std::swap(indexes[i - 1], indexes[random.Below(i)]);
    return indexes;
}

} // namespace tavrinel::databuild
