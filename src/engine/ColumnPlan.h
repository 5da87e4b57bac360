#pragma once

// How a run's columns become bytes. Neighbouring columns from the same row
// form one run of bytes, rendered once with the row, with their prefixes and
// suffixes; each of the record's own fields is a piece of its own.

#include "Fields.h"
#include "Format.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel::engine {

class TColumnPlan {
public:
    // A stretch of a record's bytes: run `index` of a name or address row,
    // or the record's own field `index`.
    struct TPiece {
        TFieldSource source;
        std::size_t index;
    };
    // The columns a row gives, each with its place in the output and the
    // run of bytes it belongs to.
    struct TRowColumns {
        std::vector<TField> fields;
        std::vector<std::size_t> columns;
        std::vector<std::size_t> runOf;
        std::size_t runs = 0;
    };

    TColumnPlan(const std::vector<TColumn>& columns, const TFormat& format);

    const std::vector<TPiece>& Pieces() const { return pieces_; }
    const TRowColumns& NameColumns() const { return nameColumns_; }
    const TRowColumns& AddressColumns() const { return addressColumns_; }
    const std::vector<TField>& RecordFields() const { return recordFields_; }

    bool Wants(TField field) const;
    // Drawn fields read the romanised name and the gender of the name row.
    bool NeedsNameFacts() const { return !recordFields_.empty(); }
    bool WantsNationalId() const;
    bool WantsBankAccount() const;
    bool NeedsIdentityNumbers() const { return WantsNationalId() || WantsBankAccount(); }
    // The identity numbers and bank accounts are the address's country's.
    bool NeedsAddress() const { return !addressColumns_.fields.empty() || NeedsIdentityNumbers(); }
    bool NeedsCountryCode() const;

    // The rendered values of a row's columns, joined into its runs.
    std::vector<std::string> JoinRuns(const TRowColumns& row,
                                      const std::vector<std::string>& rendered) const;
    // The record's own field `index`, rendered, between its prefix and suffix.
    void AppendRecordValue(std::string& out, std::size_t index, std::string_view rendered) const;

private:
    std::vector<std::string> prefixes_;
    std::vector<std::string> suffixes_;
    std::vector<TPiece> pieces_;
    TRowColumns nameColumns_;
    TRowColumns addressColumns_;
    std::vector<TField> recordFields_;
    std::vector<std::size_t> recordColumns_;
    std::vector<TField> wanted_;
};

} // namespace tavrinel::engine
