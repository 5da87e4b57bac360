#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace tavrinel {
class Random;
}

namespace tavrinel::databuild {

// A relative frequency held exactly as written, as a whole number of
// millionths, so that drawing by it gives the same rows with every compiler.
using Weight = std::uint64_t;
inline constexpr int WeightDecimals = 6;

// "38", "2.9" or "0.012": a positive decimal number with at most six decimals
// and nine whole digits; anything else gives nothing.
std::optional<Weight> ParseWeight(QStringView text);
// A positive whole number such as a population, "1800000", taken as it is.
std::optional<Weight> ParseWholeWeight(QStringView text);

struct WeightedText {
    QString text;
    Weight weight = 0;
};

std::vector<Weight> WeightsOf(const std::vector<WeightedText>& entries);

// The weight column of a source row; a SourceError naming the file and line
// unless it is a weight (or, for ReadWholeWeight, a whole number).
Weight ReadWeight(const QString& text, const QString& path, int line);
Weight ReadWholeWeight(const QString& text, const QString& path, int line);

// Checks that a source lists its rows commonest first, as reviewers read it.
class CommonestFirst {
public:
    explicit CommonestFirst(QString path) : path_(std::move(path)) {}

    // A SourceError naming the line when `weight` is above the row before.
    void Check(Weight weight, const QString& text, int line);
    // The next row starts a new group.
    void Restart() { previous_.reset(); }

private:
    QString path_;
    std::optional<Weight> previous_;
    QString previousText_;
};

// Draws indexes in proportion to their weights: a binary search of the
// running totals, on whole numbers only.
class WeightedPicker {
public:
    // Throws std::invalid_argument when there is nothing to draw or the total
    // does not fit in 64 bits.
    explicit WeightedPicker(const std::vector<Weight>& weights);

    std::size_t Pick(Random& random) const;

private:
    std::vector<Weight> runningTotals_;
};

// `count` indexes in proportion to `weights`, in random order: each index its
// whole share of the count first, then the few left over drawn by the
// fractions that remain. A common entry so gets its share almost exactly,
// and a rare one still its chance. Throws std::invalid_argument where
// WeightedPicker does, or when a weight times `count` overflows.
std::vector<std::size_t> Apportion(const std::vector<Weight>& weights, int count, Random& random);

} // namespace tavrinel::databuild
