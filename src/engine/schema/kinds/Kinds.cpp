// The registry of column kinds: one row each, its word and its kind, which
// the kind's own file makes. The order is the one messages list the keys of
// a column in.

#include "Kind.h"

namespace tavrinel::engine {

const TColumnKind& FieldKind();
const TColumnKind& SequenceKind();
const TColumnKind& IntegerKind();
const TColumnKind& DecimalKind();
const TColumnKind& DateKind();
const TColumnKind& TimestampKind();
const TColumnKind& ChoiceKind();
const TColumnKind& UuidKind();
const TColumnKind& PatternKind();
const TColumnKind& RefKind();

const std::vector<TKindEntry>& ColumnKinds() {
    static const std::vector<TKindEntry> kinds = {
        {"field", FieldKind()},         // Field.cpp
        {"sequence", SequenceKind()},   // Sequence.cpp
        {"integer", IntegerKind()},     // Number.cpp
        {"decimal", DecimalKind()},     // Number.cpp
        {"date", DateKind()},           // Moment.cpp
        {"timestamp", TimestampKind()}, // Moment.cpp
        {"choice", ChoiceKind()},       // Choice.cpp
        {"uuid", UuidKind()},           // Uuid.cpp
        {"pattern", PatternKind()},     // Pattern.cpp
        {"ref", RefKind()},             // Ref.cpp
    };
    return kinds;
}

const TColumnKind* KindNamed(std::string_view word) {
    for (const TKindEntry& entry : ColumnKinds())
        if (word == entry.word)
            return &entry.kind;
    return nullptr;
}

} // namespace tavrinel::engine
