/*
 * Makes the rows of a schema's tables, each cell worked out from the seed, the table, the column
 * and the row alone, so any stretch of any table can be made on its own. The constructor orders
 * tables parents first, then links each column to its parent table, prepares unique and Zipf
 * orders, and starts each table's person source; these steps must run in that order. Rows then
 * asks each column for its Cell. A Ref cell, or a date that follows an earlier date, calls Cell on
 * the parent table at the parent row ParentRow picks. Person fields come through a per-thread
 * scratch window that FetchPeople fills.
 */
#include "SchemaRun.h"

#include "engine/formats/Formats.h"

#include "engine/model/UniqueOrder.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace tavrinel::engine {

namespace {

// Marks a column index that is not set.
constexpr std::size_t None = std::numeric_limits<std::size_t>::max();
constexpr std::int64_t SecondsPerDay = 86400;
// Separate draws of one cell, so that adding null: never moves its values.
constexpr std::uint64_t NullDraw = 0x6e756c6cULL;
// Salts the draw that picks a ref's parent row, so that pick does not share a stream with the
// cell's own value.
constexpr std::uint64_t ParentDraw = 0x706172656e74ULL;
// Salts the permutation behind unique values and Zipf favourites.
constexpr std::uint64_t OrderDraw = 0x6f72646572ULL;

// Scrambles 64 bits through xor-shifts and odd multiplications, each invertible, so distinct
// inputs always give distinct outputs.
constexpr std::uint64_t Mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// Turns a name into a stable 64-bit key, so a column's draws depend on its table and column names,
// not on their positions in the file.
std::uint64_t NameKey(std::string_view text) {
    std::uint64_t hash = 0xcbf29ce484222325ULL; // FNV-1a
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// Gives every cell its own stream: the row is mixed first, then the column key, then the run key,
// so neighbouring rows and columns start far apart.
Random CellRandom(std::uint64_t runKey, std::uint64_t columnKey, std::uint64_t row) {
    return Random(Mix(runKey ^ Mix(columnKey + Mix(row))));
}

// Keeps the top 53 bits, which a double holds exactly, and scales them into [0, 1).
double Unit(Random& random) {
    return static_cast<double>(random.Next() >> 11) * 0x1.0p-53;
}

double StandardNormal(Random& random) {
    // Uses 1 - Unit so that u lies in (0, 1] and log(u) stays finite; this is the Box-Muller
    // transform.
    const double u = 1.0 - Unit(random);
    const double v = Unit(random);
    return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
}

// 1..n with P(k) close to 1/k: a Zipf law of exponent 1.
std::uint64_t ZipfRank(Random& random, std::uint64_t n) {
    // exp(U·ln(n+1)) lies in [1, n+1), so rank k comes up with probability ln((k+1)/k)/ln(n+1).
    // For n = 3 this gives k = 1 half the time, k = 2 about 0.29 and k = 3 about 0.21. The clamp
    // guards against rounding at the top.
    const double rank = std::floor(std::exp(Unit(random) * std::log(double(n) + 1.0)));
    return std::clamp<std::uint64_t>(static_cast<std::uint64_t>(rank), 1, n);
}

std::int64_t Drawn(Random& random, std::int64_t low, std::int64_t high,
                   TDistribution distribution) {
    // Computes the width of the range in unsigned arithmetic, so a span wider than INT64_MAX does
    // not overflow.
    const auto span = static_cast<std::uint64_t>(high - low);
    // Pins values outside [low, high] to the nearest end; the negated tests also send NaN to low.
    const auto clamped = [&](double value) {
        if (!(value >= double(low)))
            return low;
        if (!(value <= double(high)))
            return high;
        return static_cast<std::int64_t>(std::llround(value));
    };
    switch (distribution) {
    case TDistribution::Uniform:
        // The full int64 range makes span + 1 wrap to zero, so that one case takes a raw 64-bit
        // draw instead.
        return low + static_cast<std::int64_t>(span == UINT64_MAX ? random.Next()
                                                                  : random.Below(span + 1));
    case TDistribution::Normal:
        // Centres the values on the middle of the range with a standard deviation of a sixth of
        // the span, so three deviations either way reach the ends; the rest are clamped.
        return clamped(double(low) + double(span) / 2 + double(span) / 6 * StandardNormal(random));
    case TDistribution::Lognormal: {
        // Most values small, a long tail towards the top; the median a
        // twentieth of the range. Draws past the top are drawn again.
        const double median = std::max(1.0, double(span) / 20);
        // Allows at most eight tries before settling on high, so a row never loops.
        for (int attempt = 0; attempt < 8; ++attempt) {
            const double value = median * std::exp(StandardNormal(random));
            if (value <= double(span))
                return clamped(double(low) + value);
        }
        return high;
    }
    case TDistribution::Zipf:
        // Rank 1 maps to low, so the smallest values are the most frequent.
        return low + static_cast<std::int64_t>(ZipfRank(random, span + 1) - 1);
    }
    return low;
}

void AppendWhole(std::string& out, std::int64_t value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

// Left-pads with zeros to at least width digits, so 7 at width 2 gives "07"; longer numbers are
// never cut.
void AppendPadded(std::string& out, std::uint64_t value, int width) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    const auto length = static_cast<int>(result.ptr - digits);
    out.append(static_cast<std::size_t>(std::max(0, width - length)), '0');
    out.append(digits, result.ptr);
}

// Writes value / 10^scale with a fixed point: 12345 at scale 2 gives "123.45", and -5 gives
// "-0.05". The sign is written first and the magnitude is taken unsigned, so INT64_MIN can be
// negated.
void AppendScaled(std::string& out, std::int64_t value, int scale) {
    if (scale == 0)
        return AppendWhole(out, value);
    if (value < 0)
        out += '-';
    const std::uint64_t magnitude =
        value < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(value) : std::uint64_t(value);
    std::uint64_t unit = 1;
    for (int i = 0; i < scale; ++i)
        unit *= 10;
    AppendPadded(out, magnitude / unit, 1);
    out += '.';
    AppendPadded(out, magnitude % unit, scale);
}

// Days since 1970-01-01 and back (the proleptic Gregorian calendar).
void AppendDate(std::string& out, std::int64_t days) {
    // Shifts the count to start on 1 March of year 0, so the leap day falls at the end of each
    // shifted year. 146097 is the number of days in a 400-year Gregorian cycle. Worked through for
    // days 0: era 4, dayOfEra 135080, yearOfEra 369, dayOfYear 306, shifted 10, which gives
    // 1970-01-01.
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shifted = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * shifted + 2) / 5 + 1;
    // Maps the March-based month back: shifted values 0..9 are March to December, and 10 and 11
    // are January and February, which belong to the next year.
    const std::int64_t month = shifted < 10 ? shifted + 3 : shifted - 9;
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    AppendPadded(out, static_cast<std::uint64_t>(year), 4);
    out += '-';
    AppendPadded(out, static_cast<std::uint64_t>(month), 2);
    out += '-';
    AppendPadded(out, static_cast<std::uint64_t>(day), 2);
}

// The inverse of AppendDate. DaysOf(1970, 1, 1) gives year 1969, era 4, dayOfYear 306, dayOfEra
// 135080, and so returns 0.
std::int64_t DaysOf(std::int64_t year, std::int64_t month, std::int64_t day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void AppendTimestamp(std::string& out, std::int64_t seconds) {
    std::int64_t days = seconds / SecondsPerDay;
    std::int64_t inDay = seconds % SecondsPerDay;
    // The % operator truncates towards zero, so a negative remainder is moved into the previous
    // day: -1 second becomes 1969-12-31 23:59:59.
    if (inDay < 0) {
        inDay += SecondsPerDay;
        --days;
    }
    AppendDate(out, days);
    out += ' ';
    AppendPadded(out, static_cast<std::uint64_t>(inDay / 3600), 2);
    out += ':';
    AppendPadded(out, static_cast<std::uint64_t>(inDay / 60 % 60), 2);
    out += ':';
    AppendPadded(out, static_cast<std::uint64_t>(inDay % 60), 2);
}

// Reads a fixed-width number; a failed parse leaves it at 0.
std::int64_t Digits(std::string_view text, std::size_t at, std::size_t count) {
    std::int64_t value = 0;
    std::from_chars(text.data() + at, text.data() + at + count, value);
    return value;
}

// A date ("YYYY-MM-DD") or timestamp as written above, in seconds.
std::int64_t SecondsOfText(std::string_view text) {
    // Reads the fixed positions that AppendDate and AppendTimestamp write. Text of 19 characters
    // or more is taken as a timestamp, shorter text as a date at midnight.
    std::int64_t seconds =
        DaysOf(Digits(text, 0, 4), Digits(text, 5, 2), Digits(text, 8, 2)) * SecondsPerDay;
    if (text.size() >= 19)
        seconds += Digits(text, 11, 2) * 3600 + Digits(text, 14, 2) * 60 + Digits(text, 17, 2);
    return seconds;
}

void AppendUuid(std::string& out, std::uint64_t distinct, Random& random) {
    // 64 bits that differ for every row (a bijection of it) and 58 drawn
    // ones, laid out as a version 4 UUID.
    const std::uint64_t drawn = random.Next();
    const std::uint64_t more = random.Next();
    std::uint8_t bytes[16];
    // Bytes 0 to 5 take the top 48 bits of distinct, and bytes 10 and 11 take its low 16. All 64
    // bits therefore appear, and two rows of one column never share a UUID.
    for (int i = 0; i < 6; ++i)
        bytes[i] = static_cast<std::uint8_t>(distinct >> (56 - 8 * i));
    // Sets the version nibble to 4 and the top two variant bits of byte 8 to 10. What is left of
    // drawn supplies 26 bits, and more supplies the last 32.
    bytes[6] = static_cast<std::uint8_t>(0x40 | (drawn & 0x0f));
    bytes[7] = static_cast<std::uint8_t>(drawn >> 8);
    bytes[8] = static_cast<std::uint8_t>(0x80 | ((drawn >> 16) & 0x3f));
    bytes[9] = static_cast<std::uint8_t>(drawn >> 24);
    bytes[10] = static_cast<std::uint8_t>(distinct >> 8);
    bytes[11] = static_cast<std::uint8_t>(distinct);
    for (int i = 12; i < 16; ++i)
        bytes[i] = static_cast<std::uint8_t>(more >> (8 * (i - 12)));
    constexpr char Hex[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        // Inserts hyphens for the 8-4-4-4-12 layout of hex digits.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out += '-';
        out += Hex[bytes[i] >> 4];
        out += Hex[bytes[i] & 0x0f];
    }
}

std::uint64_t Scaled(std::uint64_t count, double scale) {
    const double scaled = std::round(double(count) * scale);
    // Refuses NaN as well, since the negated comparison fails for it. A scale that rounds to 0
    // rows still gives 1 row.
    if (!(scaled < 4.6e18))
        throw TRequestRefused("--count-scale makes a table of more than 4.6e18 rows");
    return std::max<std::uint64_t>(1, static_cast<std::uint64_t>(scaled));
}

} // namespace

// One table of the run: its row count, its run key and, for each column, the links and orders its
// cells need.
class TSchemaRun::TTable {
public:
    TTable(std::size_t index, const TSchemaTable& declared, const TSchemaRunSettings& settings)
        : index_(index), declared_(declared), count_(Scaled(declared.count, settings.countScale)),
          runKey_(Mix(settings.seed ^ Mix(NameKey(declared.name)))), asOf_(settings.asOf) {
        for (const TSchemaColumn& column : declared.columns) {
            TColumnState state;
            state.declared = &column;
            // Keying the column by "table.column" keeps its draws the same when other columns are
            // added or moved.
            state.key = NameKey(declared.name + "." + column.name);
            columns_.push_back(std::move(state));
        }
    }

    const TSchemaTable& Declared() const { return declared_; }
    std::uint64_t Count() const { return count_; }

    std::size_t ColumnIndex(const std::string& name) const {
        for (std::size_t i = 0; i < columns_.size(); ++i)
            if (columns_[i].declared->name == name)
                return i;
        return None;
    }

    // Ties the columns to their parents' tables, once every table exists.
    void Link(const std::vector<std::unique_ptr<TTable>>& tables) {
        // Finds a table by name with a linear search.
        const auto tableNamed = [&](const std::string& name) -> TTable* {
            for (const auto& table : tables)
                if (table->declared_.name == name)
                    return table.get();
            return nullptr;
        };
        for (TColumnState& column : columns_) {
            const TSchemaColumn& declared = *column.declared;
            if (!declared.sameAs.empty())
                column.sameAs = ColumnIndex(declared.sameAs);
            if (declared.kind == TSchemaKind::Ref) {
                column.parent = tableNamed(declared.refTable);
                column.parentColumn = column.parent->ColumnIndex(declared.refColumn);
            }
            // A Field without a person reads this table's own people; with a person it reads the
            // people of the table that the named ref column points at.
            if (declared.kind == TSchemaKind::Field) {
                if (declared.person.empty()) {
                    column.parent = this;
                    ownPeople_ = true;
                } else {
                    column.person = ColumnIndex(declared.person);
                    column.parent = tableNamed(columns_[column.person].declared->refTable);
                }
                // Registers the field with the table whose people it reads. Fields are shared by
                // kind, and personValue is the field's position in each row of that table's people
                // block.
                column.personValue = column.parent->AddPersonField(declared.field);
            }
            // The after column is written as "table.column" for another table, or as a bare name
            // for this table.
            if (!declared.after.empty()) {
                const std::size_t dot = declared.after.find('.');
                column.parent =
                    dot == std::string::npos ? this : tableNamed(declared.after.substr(0, dot));
                column.parentColumn = column.parent->ColumnIndex(
                    dot == std::string::npos ? declared.after : declared.after.substr(dot + 1));
            }
        }
    }

    // Unique orders and the scattering of Zipf's favourite parents; refuses
    // a unique column whose values cannot cover the table.
    void Prepare() {
        for (TColumnState& column : columns_) {
            const TSchemaColumn& declared = *column.declared;
            // A Zipf ref ranks its parents through a permutation, so the most favoured parent rows
            // are spread across the table rather than being the first rows.
            if (declared.kind == TSchemaKind::Ref && declared.zipf)
                column.order.emplace(column.parent->Count(), runKey_, TStream::UniqueField,
                                     column.key ^ OrderDraw);
            if (declared.kind == TSchemaKind::Sequence)
                RequireSequenceFits(declared);
            if (!declared.unique)
                continue;
            // Kinds with no countable space (space 0) get no order; unique person fields are
            // handled by the person plan instead.
            const std::uint64_t space = UniqueSpace(column);
            if (space == 0)
                continue;
            // For example, a unique integer from 1 to 10 has a space of 10, so a table of 12 rows
            // is refused before anything is written.
            if (space < count_)
                throw TRequestRefused(declared_.name + "." + declared.name +
                                      " (unique: true) can take at most " + std::to_string(space) +
                                      " different values, fewer than the table's " +
                                      std::to_string(count_) + " rows");
            // The order is a permutation of [0, space), and row i takes element i, so values never
            // repeat while the row count stays within space.
            column.order.emplace(space, runKey_, TStream::UniqueField, column.key ^ OrderDraw);
        }
    }

    // The person source, once every table has asked for its fields.
    void StartPeople(TSharedDatabase& database, const std::string& databaseName) {
        // Only tables that some column has asked for person fields of get a source.
        if (personFields_.empty())
            return;
        plan_.people = declared_.people;
        plan_.people.asOf = asOf_;
        for (const TField field : personFields_)
            plan_.columns.push_back({field, std::string(InfoOf(field).key)});
        plan_.seed = runKey_;
        plan_.count = count_;
        // Unique Field columns make the person source keep their values distinct.
        for (const TColumnState& column : columns_)
            if (column.declared->kind == TSchemaKind::Field && column.declared->unique)
                AddUniqueField(plan_.uniqueFields, InfoOf(column.declared->field).key);
        // The values format is sized to the number of person fields, one value per field in each
        // record.
        format_ = MakeValuesFormat(plan_.columns.size());
        people_ = std::make_unique<TRecordSource>(database, plan_, *format_, databaseName);
    }

    void Rows(std::uint64_t first, std::uint64_t last, TBlock& out, TRowScratch& scratch) const {
        // Tables whose people only their children read fetch them row by row.
        if (people_ && ownPeople_)
            FetchPeople(first, last, scratch);
        for (std::uint64_t row = first; row < last; ++row) {
            for (std::size_t column = 0; column < columns_.size(); ++column) {
                const bool present = Cell(column, row, out.bytes, scratch);
                // ends holds the running end offset of each cell in bytes, so a null cell repeats
                // the previous offset and is told apart by nulls.
                out.ends.push_back(static_cast<std::uint32_t>(out.bytes.size()));
                out.nulls.push_back(!present);
            }
        }
    }

    // Appends the value of `column` in row `row`; false, appending nothing, for null.
    bool Cell(std::size_t index, std::uint64_t row, std::string& out, TRowScratch& scratch) const {
        const TColumnState& column = columns_[index];
        const TSchemaColumn& declared = *column.declared;
        // The null draw uses its own salted stream, so changing null_ratio leaves the non-null
        // values as they were.
        if (declared.nullRatio > 0) {
            Random draw = CellRandom(runKey_, column.key ^ NullDraw, row);
            if (Unit(draw) < declared.nullRatio)
                return false;
        }
        Random random = CellRandom(runKey_, column.key, row);
        switch (declared.kind) {
        case TSchemaKind::Field: {
            const std::uint64_t personRow =
                column.person == None ? row : ParentRow(column.person, row);
            out += column.parent->PersonValue(personRow, column.personValue, scratch);
            return true;
        }
        case TSchemaKind::Sequence:
            // Row 0 gives start, and each later row adds step.
            AppendWhole(out, declared.start + declared.step * static_cast<std::int64_t>(row));
            return true;
        case TSchemaKind::Integer:
        case TSchemaKind::Decimal:
            AppendScaled(out, Ranged(column, row, random), declared.scale);
            return true;
        case TSchemaKind::Date:
        case TSchemaKind::Timestamp:
            return Moment(column, row, random, out, scratch);
        case TSchemaKind::Choice:
            out += declared.choices[ChoiceIndex(column, row, random)];
            return true;
        case TSchemaKind::Uuid:
            // Mix of row plus run and column keys differs for every row, which is what makes the
            // UUIDs distinct.
            AppendUuid(out, Mix(row + runKey_ + column.key), random);
            return true;
        case TSchemaKind::Pattern:
            AppendPattern(out, declared, row, random);
            return true;
        case TSchemaKind::Ref:
            // Copies the parent's value at the chosen row, so a null parent cell makes this cell
            // null too.
            return column.parent->Cell(column.parentColumn, ParentRow(index, row), out, scratch);
        }
        return false;
    }

private:
    // What Link and Prepare work out for one column.
    struct TColumnState {
        const TSchemaColumn* declared = nullptr;
        std::uint64_t key = 0;
        // Ref: the parent's table and column; Field: whose person; after:
        // the table and column of the earlier date.
        TTable* parent = nullptr;
        // The column of the parent table, or of the earlier date's table.
        std::size_t parentColumn = None;
        // A ref column whose parent row this column takes, so that several columns follow one
        // parent row.
        std::size_t sameAs = None;
        // The ref column whose parent row holds a Field's person.
        std::size_t person = None;
        std::size_t personValue = None;
        // A permutation that is set for unique columns with a countable space and for Zipf refs.
        std::optional<TUniqueOrder> order;
    };

    std::size_t AddPersonField(TField field) {
        for (std::size_t i = 0; i < personFields_.size(); ++i)
            if (personFields_[i] == field)
                return i;
        personFields_.push_back(field);
        return personFields_.size() - 1;
    }

    void RequireSequenceFits(const TSchemaColumn& declared) const {
        // Computed in long double so the product cannot overflow. It checks start + step × count,
        // which is one step past the last row's value, start + step × (count − 1).
        const auto last =
            static_cast<long double>(declared.start) +
            static_cast<long double>(declared.step) * static_cast<long double>(count_);
        if (last > static_cast<long double>(INT64_MAX))
            throw TRequestRefused(declared_.name + "." + declared.name +
                                  ": the sequence runs past 9223372036854775807");
    }

    // How many values a unique column can take; 0 when it needs no order.
    std::uint64_t UniqueSpace(const TColumnState& column) const {
        const TSchemaColumn& declared = *column.declared;
        switch (declared.kind) {
        case TSchemaKind::Integer:
        case TSchemaKind::Decimal:
        case TSchemaKind::Date:
        case TSchemaKind::Timestamp:
            // Counts the values between low and high, both included: days for a date, seconds for
            // a timestamp.
            return static_cast<std::uint64_t>(declared.high - declared.low) + 1;
        case TSchemaKind::Choice:
            return declared.choices.size();
        case TSchemaKind::Ref:
            return column.parent->Count();
        default:
            return 0;
        }
    }

    std::uint64_t ParentRow(std::size_t index, std::uint64_t row) const {
        const TColumnState& column = columns_[index];
        if (column.sameAs != None)
            return ParentRow(column.sameAs, row);
        if (column.declared->unique)
            return column.order->At(row);
        Random random = CellRandom(runKey_, column.key ^ ParentDraw, row);
        const std::uint64_t parents = column.parent->Count();
        if (column.declared->zipf)
            return column.order->At(ZipfRank(random, parents) - 1);
        return random.Below(parents);
    }

    std::int64_t Ranged(const TColumnState& column, std::uint64_t row, Random& random) const {
        const TSchemaColumn& declared = *column.declared;
        // A unique column offsets low by the row's element of the permutation, so its values fall
        // in [low, high] without repeats.
        if (column.order)
            return declared.low + static_cast<std::int64_t>(column.order->At(row));
        return Drawn(random, declared.low, declared.high, declared.distribution);
    }

    bool Moment(const TColumnState& column, std::uint64_t row, Random& random, std::string& out,
                TRowScratch& scratch) const {
        const TSchemaColumn& declared = *column.declared;
        const bool date = declared.kind == TSchemaKind::Date;
        std::int64_t at = 0;
        if (declared.after.empty()) {
            at = Ranged(column, row, random);
        } else {
            // With sameAs, the earlier date is read at the parent row that the named ref column
            // picks; otherwise it is read at the same row.
            const std::uint64_t earlierRow =
                column.sameAs == None ? row : ParentRow(column.sameAs, row);
            std::string earlier;
            // If the earlier date is null, this one is null as well.
            if (!column.parent->Cell(column.parentColumn, earlierRow, earlier, scratch))
                return false;
            const std::int64_t seconds = SecondsOfText(earlier);
            // Adds between 0 and within units, both included: days for a date, seconds for a
            // timestamp. An earlier "2024-03-10" with within 5 gives a date from the 10th to the
            // 15th.
            at = (date ? seconds / SecondsPerDay : seconds) +
                 static_cast<std::int64_t>(
                     random.Below(static_cast<std::uint64_t>(declared.within) + 1));
        }
        if (date)
            AppendDate(out, at);
        else
            AppendTimestamp(out, at);
        return true;
    }

    std::size_t ChoiceIndex(const TColumnState& column, std::uint64_t row, Random& random) const {
        if (column.order)
            return static_cast<std::size_t>(column.order->At(row));
        const std::vector<double>& cumulative = column.declared->cumulative;
        // Picks the first choice whose cumulative weight is above the draw: with {0.5, 0.8, 1.0},
        // a draw of 0.6 gives index 1. The min covers a last weight that rounds to just below 1.
        const auto found = std::upper_bound(cumulative.begin(), cumulative.end(), Unit(random));
        return std::min<std::size_t>(static_cast<std::size_t>(found - cumulative.begin()),
                                     cumulative.size() - 1);
    }

    static void AppendPattern(std::string& out, const TSchemaColumn& declared, std::uint64_t row,
                              Random& random) {
        for (const TPatternPiece& piece : declared.pattern) {
            switch (piece.kind) {
            case TPatternPiece::TKind::Text:
                out += piece.text;
                break;
            case TPatternPiece::TKind::Sequence:
                // Counts from 1, so row 0 is written as 1, padded to the piece's width.
                AppendPadded(out, row + 1, piece.width);
                break;
            case TPatternPiece::TKind::Digits:
                for (int i = 0; i < piece.width; ++i)
                    out += static_cast<char>('0' + random.Below(10));
                break;
            case TPatternPiece::TKind::Letters:
                for (int i = 0; i < piece.width; ++i)
                    out += static_cast<char>('A' + random.Below(26));
                break;
            }
        }
    }

    void FetchPeople(std::uint64_t first, std::uint64_t last, TRowScratch& scratch) const {
        // Each table has one window per scratch, so a fetch replaces whatever rows this table's
        // people held before.
        TRowScratch::TPeople& people = scratch.tables[index_];
        people.block.Clear();
        people_->Append(people.block, first, last);
        people.first = first;
        people.last = last;
    }

    std::string_view PersonValue(std::uint64_t row, std::size_t value, TRowScratch& scratch) const {
        const TRowScratch::TPeople& people = scratch.tables[index_];
        // Any row outside the window triggers a single-row fetch, which replaces the window.
        if (row < people.first || row >= people.last)
            FetchPeople(row, row + 1, scratch);
        // The block is laid out row by row with one value per field. With 3 fields, a window
        // starting at 100, row 102 and value 1 give slot 7, whose text runs from ends[6] to
        // ends[7].
        const std::size_t at =
            static_cast<std::size_t>(row - people.first) * personFields_.size() + value;
        const std::size_t begin = at == 0 ? 0 : people.block.ends[at - 1];
        return std::string_view(people.block.bytes).substr(begin, people.block.ends[at] - begin);
    }

    // The table's position in tables_, shapes_ and scratch.tables.
    const std::size_t index_;
    const TSchemaTable& declared_;
    const std::uint64_t count_;
    const std::uint64_t runKey_;
    const QDate asOf_;
    std::vector<TColumnState> columns_;
    std::vector<TField> personFields_;
    // Set when a Field of this table reads its own rows' people, which lets Rows fetch them in
    // bulk.
    bool ownPeople_ = false;
    TRecordPlan plan_;
    std::unique_ptr<TFormat> format_;
    std::unique_ptr<TRecordSource> people_;
};

namespace {

// Tables in the file's order, each moved after the tables it refers to.
std::vector<const TSchemaTable*> ParentsFirst(const TSchema& schema) {
    std::vector<const TSchemaTable*> ordered;
    const auto placed = [&](const std::string& name) {
        return std::any_of(ordered.begin(), ordered.end(),
                           [&](const TSchemaTable* table) { return table->name == name; });
    };
    // Each pass places the first table, in file order, whose referenced tables are all placed,
    // then starts again from the top. The file's order is therefore kept wherever the refs allow
    // it.
    while (ordered.size() < schema.tables.size()) {
        for (const TSchemaTable& table : schema.tables) {
            if (placed(table.name))
                continue;
            const bool ready =
                std::all_of(table.columns.begin(), table.columns.end(), [&](const auto& column) {
                    return column.kind != TSchemaKind::Ref || placed(column.refTable);
                });
            if (ready) {
                ordered.push_back(&table);
                break;
            }
        }
    }
    return ordered;
}

// Follows the same chains that Cell does: a ref is null when its parent column can be, and a date
// is null when its earlier date can be.
bool CanBeNull(const TSchema& schema, const TSchemaTable& table, const TSchemaColumn& column) {
    if (column.nullRatio > 0)
        return true;
    if (column.kind == TSchemaKind::Ref) {
        const TSchemaTable& parent = *FindTable(schema, column.refTable);
        return CanBeNull(schema, parent, *FindColumn(parent, column.refColumn));
    }
    if (column.after.empty())
        return false;
    const std::size_t dot = column.after.find('.');
    if (dot == std::string::npos)
        return CanBeNull(schema, table, *FindColumn(table, column.after));
    const TSchemaTable& parent = *FindTable(schema, column.after.substr(0, dot));
    return CanBeNull(schema, parent, *FindColumn(parent, column.after.substr(dot + 1)));
}

TTableColumn SqlColumnOf(const TSchema& schema, const TSchemaTable& table,
                       const TSchemaColumn& column) {
    TTableColumn sql;
    sql.name = column.name;
    const TSchemaColumn& value = ValueColumn(schema, column);
    switch (value.kind) {
    case TSchemaKind::Field:
        sql.type = InfoOf(value.field).sql;
        break;
    case TSchemaKind::Sequence:
    case TSchemaKind::Integer:
        sql.type = TColumnType::BigInteger;
        break;
    case TSchemaKind::Decimal: {
        sql.type = TColumnType::Decimal;
        sql.scale = value.scale;
        // Low and high are scaled integers, so low −99999 and high 500 at scale 2 give 5 digits, a
        // precision of 5 and a scale of 2, enough for 999.99. The scale + 1 floor leaves room for
        // the digit before the point.
        const std::int64_t widest = std::max(std::abs(value.low), std::abs(value.high));
        sql.precision = std::max(value.scale + 1, int(std::to_string(widest).size()));
        break;
    }
    case TSchemaKind::Date:
        sql.type = TColumnType::Date;
        break;
    case TSchemaKind::Timestamp:
        sql.type = TColumnType::Timestamp;
        break;
    case TSchemaKind::Uuid:
        sql.type = TColumnType::Uuid;
        break;
    case TSchemaKind::Choice:
    case TSchemaKind::Pattern:
    case TSchemaKind::Ref:
        sql.type = TColumnType::Text;
        break;
    }
    sql.notNull = !CanBeNull(schema, table, column);
    sql.primaryKey = column.key;
    sql.unique = column.unique;
    // A foreign key is declared only when the parent column is a key and the column picks its own
    // parent row; sameAs columns reuse another column's pick.
    if (column.kind == TSchemaKind::Ref && column.sameAs.empty()) {
        const TSchemaTable& parent = *FindTable(schema, column.refTable);
        if (FindColumn(parent, column.refColumn)->key) {
            sql.referencesTable = column.refTable;
            sql.referencesColumn = column.refColumn;
        }
    }
    return sql;
}

} // namespace

TSchemaRun::TSchemaRun(TSharedDatabase& database, const TSchema& schema,
                       const TSchemaRunSettings& settings, const std::string& databaseName) {
    // Tables and shapes are pushed in the same parents-first order, so an index into Tables() is
    // also an index into tables_.
    for (const TSchemaTable* table : ParentsFirst(schema)) {
        tables_.push_back(std::make_unique<TTable>(tables_.size(), *table, settings));
        TTableShape shape;
        shape.name = table->name;
        shape.count = tables_.back()->Count();
        for (const TSchemaColumn& column : table->columns) {
            shape.columns.push_back(SqlColumnOf(schema, *table, column));
            // Marks the numeric SQL types for each column of the shape.
            const TColumnType type = shape.columns.back().type;
            shape.numeric.push_back(type == TColumnType::Integer ||
                                    type == TColumnType::BigInteger ||
                                    type == TColumnType::Decimal);
        }
        shapes_.push_back(std::move(shape));
    }
    // Linking waits until every table exists, because Link looks its parents up by name among
    // them.
    for (const auto& table : tables_)
        table->Link(tables_);
    // Prepare needs linked parents, since Zipf orders and unique refs use the parent's Count.
    for (const auto& table : tables_)
        table->Prepare();
    // People start last, once Link has let every child register its fields with the tables whose
    // people they read.
    for (const auto& table : tables_) {
        try {
            table->StartPeople(database, databaseName);
        } catch (const TRunError& error) {
            // Adds the table's name to the message so the failure can be traced to its table.
            throw TRunError("table " + table->Declared().name + ": " + error.what());
        }
    }
}

TSchemaRun::~TSchemaRun() = default;

void TSchemaRun::Rows(std::size_t table, std::uint64_t first, std::uint64_t last, TBlock& out,
                      TRowScratch& scratch) const {
    // Makes room for every table's window, because a cell can read the people of any parent table;
    // resizing keeps the windows already filled.
    scratch.tables.resize(tables_.size());
    tables_[table]->Rows(first, last, out, scratch);
}

} // namespace tavrinel::engine
