#pragma once

#include "DerivedTables.h"
#include "Format.h"
#include "Plan.h"
#include "RowTable.h"
#include "UniqueOrder.h"
#include "generation/Identity.h"

#include <QHash>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavrinel::engine {

class TIdentityNumbers;

// Makes the records of a run: record i's rows and identity fields are drawn
// from generators keyed by the seed and i, so that any stretch of the run can
// be made on its own and on any thread.
class TRecordSource {
public:
    // Reads what every record needs up front; raises TRunError when the
    // choices match nothing, or with --unique when too few names exist.
    TRecordSource(TSharedDatabase& database, const TRecordPlan& plan, const TFormat& format,
                  const std::string& databaseName);
    ~TRecordSource();

    // Appends records [first, last) in the format; safe from several threads.
    void Append(std::string& out, std::uint64_t first, std::uint64_t last) const;

private:
    struct TDraw {
        std::uint32_t name = 0;
        std::uint32_t address = 0;
        std::uint32_t line = 0;
    };
    // A stretch of a record's bytes: a run of columns rendered with a name
    // row or an address row, or one of the record's own fields.
    struct TPiece {
        TFieldSource source;
        std::size_t index;
    };
    // The columns a row gives, each with its place in the output and the
    // run it belongs to.
    struct TRowColumns {
        std::vector<TField> fields;
        std::vector<std::size_t> columns;
        std::vector<std::size_t> runOf;
        std::size_t runs = 0;
    };

    void PlanColumns();
    void LoadNames(TSharedDatabase& database, const std::string& databaseName);
    void LoadAddresses(TSharedDatabase& database, const std::string& databaseName);
    void IndexNameLines(TSharedDatabase& database);
    void MakeUniqueUserNames();
    QString NameSelect() const;
    QString AddressSelect() const;
    std::vector<std::string> JoinRuns(const TRowColumns& row,
                                      const std::vector<std::string>& rendered) const;
    std::string RenderName(const TFieldReader& field) const;
    std::string RenderAddress(const TFieldReader& field) const;
    std::string E164Field(const TFieldReader& field, const std::string& isoCode) const;
    std::uint32_t RowOfLine(std::uint32_t line) const;
    TDraw Draw(std::uint64_t index) const;
    std::string UserName(std::uint64_t index, const TDraw& draw) const;
    void MakeRecordFields(std::uint64_t index, const TDraw& draw,
                          std::vector<std::string>& values) const;
    bool Wants(TField field) const;

    const TRecordPlan& plan_;
    const TFormat& format_;
    std::vector<TPiece> pieces_;
    std::vector<std::string> prefixes_;
    std::vector<std::string> suffixes_;
    TRowColumns nameColumns_;
    TRowColumns addressColumns_;
    std::vector<TField> recordFields_;
    std::vector<std::size_t> recordColumns_;
    bool needsNameFacts_ = false;
    bool wantsUserName_ = false;
    bool wantsNationalId_ = false;
    bool wantsBankAccount_ = false;
    bool needsAddress_ = false;
    TDerivedTables derived_;
    // Whether the rows are read with the builder's romanised names, and with
    // its E.164 numbers.
    bool romanisedJoined_ = false;
    bool e164Joined_ = false;
    TBirthDateDrawer birthDates_;

    std::optional<TRowTable> names_;
    std::optional<TRowTable> addresses_;
    QHash<QString, std::string> countryCodes_;
    std::unique_ptr<TIdentityNumbers> identityNumbers_;

    // With --unique: the distinct name lines, each with the rows that show it.
    std::vector<std::uint32_t> lineStart_;
    std::vector<std::uint32_t> lineRows_;
    std::optional<TUniqueOrder> uniqueOrder_;
    std::vector<std::string> uniqueUserNames_;
};

} // namespace tavrinel::engine
