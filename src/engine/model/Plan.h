#pragma once

// What a run is asked for, in the engine's own terms: which people, which
// columns, which seed, how many records.

#include "Fields.h"
#include "generation/Selection.h"
#include "identity/Identity.h"

#include <QDate>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel::engine {

// How the caller spells an option's name: the command line's options, or
// the keyword arguments of the Python module (Words.h spells them).
enum class TSpelling { CommandLine, Keyword };

// Which people a run draws from.
struct TPeopleFilter {
    // Name categories as the database's NAME_SET spells them ("English" is
    // served by the "Welsh" rows); empty for every category.
    std::vector<std::string> categories;
    TGender gender = TGender::Either;
    // A country as the database spells it; empty for any.
    std::string country;
    // The ages birth dates give on the as-of date.
    TAgeRange ages;
    QDate asOf;
};

// Identifying fields that no two records of a run share. Each is made
// unique from the record's place in the run, never by remembering values:
// e-mail addresses and user names across the run, the others within each
// country, where their number spaces lie.
struct TUniqueFields {
    bool email = false;
    bool username = false;
    bool nationalId = false;
    bool bankAccount = false;
    // The telephone number, in both its written and its E.164 form.
    bool phone = false;

    bool Any() const { return email || username || ByCountry(); }
    bool ByCountry() const { return nationalId || bankAccount || phone; }
};

// Adds the field `name` stands for, by its --with word or its column's name
// ("national-id" or "national_id", "phone" or "telephone", ...); false for a
// name that stands for none.
bool AddUniqueField(TUniqueFields& fields, std::string_view name);
inline constexpr const char* UniqueFieldsAccepted =
    "email, username, phone, phone-e164, national-id, bank-account";

// Everything that decides the records of a run. Record i is a function of
// these and of i alone.
struct TRecordPlan {
    TPeopleFilter people;
    // What the name line shows.
    TNameFormat nameFormat = TNameFormat::FirstAndLast;
    std::vector<TColumn> columns;
    std::uint64_t seed = 0;
    std::uint64_t count = 1;
    // No two records share a name line.
    bool unique = false;
    // Identity numbers only from the series reserved for test persons,
    // where a country has one.
    bool syntheticIds = false;
    TUniqueFields uniqueFields;
    // How the run's messages name the options that would give it more.
    TSpelling spelling = TSpelling::CommandLine;
};

// The stretch of a run one process writes: records [first, last), with the
// run's opening and closing bytes where it holds the run's ends.
struct TStretch {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    bool head = true;
    bool tail = true;
};

// Part `part` (1-based) of `parts` equal parts of a run.
struct TShardPart {
    std::uint64_t part = 1;
    std::uint64_t parts = 1;
};

// Part `part` (1-based) of `parts` equal, contiguous parts of `count` records:
// records floor((part-1)*count/parts) to floor(part*count/parts)-1.
TStretch ShardOf(std::uint64_t count, std::uint64_t part, std::uint64_t parts);

} // namespace tavrinel::engine
