/*
 * Groups a run's name rows by the line NameLine renders for them, refusing when fewer distinct
 * lines exist than records asked for, and stores each line's rows together so that a line can pick
 * one of them by its own key. The keyed order built last maps a record index to its line.
 * MakeUserNames, called after construction, loads one row per line and settles user-name clashes
 * over all lines in index order.
 */
#include "UniqueLines.h"

#include "PeopleRows.h"
#include "engine/model/Errors.h"
#include "engine/model/RecordKey.h"
#include "identity/Identity.h"

#include <QHash>
#include <unordered_set>

namespace tavrinel::engine {

namespace {

// After this many tries a user name taken already gets a running number.
constexpr int UniqueTries = 64;

} // namespace

TUniqueLines::TUniqueLines(const TPeopleRows& rows, TNameFormat format, std::uint64_t seed,
                           std::uint64_t count, const std::string& askedWith)
    : seed_(seed) {
    // Lines are numbered in the order their first row comes, so the same
    // database gives the same numbering.
    QHash<QString, std::uint32_t> lineIds;
    // The line id of each name row, by row number; the counting pass below turns it into per-line
    // row lists.
    std::vector<std::uint32_t> lineOfRow;
    rows.ForEachName([&](const TFieldReader& field) {
        const QString line = NameLine(format, field);
        auto known = lineIds.constFind(line);
        if (known == lineIds.constEnd())
            known = lineIds.insert(line, static_cast<std::uint32_t>(lineIds.size()));
        lineOfRow.push_back(*known);
    });
    const auto lines = static_cast<std::uint64_t>(lineIds.size());
    if (lines < count) {
        throw TTooFewValues("only " + std::to_string(lines) +
                            " distinct names match these choices, fewer than the " +
                            std::to_string(count) + " asked for with " + askedWith);
    }
    // Counting sort: rows are counted one place ahead, then summed, so lineStart_[l] is where line
    // l's rows begin; for row lines [0,1,0] the counts [0,2,1] become [0,2,3].
    lineStart_.assign(lines + 1, 0);
    for (const std::uint32_t line : lineOfRow)
        ++lineStart_[line + 1];
    for (std::size_t line = 0; line < lines; ++line)
        lineStart_[line + 1] += lineStart_[line];
    lineRows_.resize(lineOfRow.size());
    // The next free place in each line's range; rows go in ascending order, so row lines [0,1,0]
    // give lineRows_ [0,2,1].
    std::vector<std::uint32_t> filled(lineStart_.begin(), lineStart_.end() - 1);
    for (std::uint32_t row = 0; row < lineOfRow.size(); ++row)
        lineRows_[filled[lineOfRow[row]]++] = row;
    order_.emplace(lines, seed);
}

std::uint32_t TUniqueLines::RowOfLine(std::uint32_t line) const {
    const std::uint32_t first = lineStart_[line];
    const std::uint32_t rows = lineStart_[line + 1] - first;
    return lineRows_[first + RecordRandom(seed_, TStream::LineRow, line).Below(rows)];
}

void TUniqueLines::MakeUserNames(const TRowTable& names, std::size_t romanisedAt) {
    const std::size_t lines = lineStart_.size() - 1;
    // Load takes its own copy, so `rows` keeps line order for the lookups below.
    std::vector<std::uint32_t> rows(lines);
    for (std::uint32_t line = 0; line < lines; ++line)
        rows[line] = RowOfLine(line);
    names.Load(rows);
    std::unordered_set<std::string> taken;
    userNames_.resize(lines);
    for (std::uint32_t line = 0; line < lines; ++line) {
        TPackedValues row = names.Row(rows[line]);
        row.Skip(romanisedAt);
        const std::string_view given = row.Next();
        const std::string_view surname = row.Next();
        Random random = RecordRandom(seed_, TStream::Username, line);
        std::string name = EmailLocalPart(given, surname, random);
        // A clash redraws from the same generator; from the 64th try on, the try number is
        // appended to each redraw.
        for (int tries = 1; !taken.insert(name).second; ++tries) {
            name = EmailLocalPart(given, surname, random);
            if (tries >= UniqueTries)
                name += std::to_string(tries);
        }
        userNames_[line] = std::move(name);
    }
}

} // namespace tavrinel::engine
