#pragma once

// --unique-fields: values no two records of a run share, made from each
// record's place in the run. A record's address row is then dealt rather
// than drawn: the run's records, in a keyed order, go round the address rows
// one after another, which keeps every row as likely as before and tells each
// record, from its index alone, how many records of its country (and of its
// telephone number's prefix) come before it in that order. That rank, through
// a keyed permutation of the country's number space, picks the record's
// number: distinct ranks give distinct numbers, with nothing remembered.

#include "engine/model/Plan.h"
#include "engine/model/UniqueOrder.h"

#include <QDate>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel {
class TBirthDateDrawer;
}

namespace tavrinel::engine {

class TPeopleRows;
class TIdentityNumbers;

// Where a record stands among the records it must differ from: those of its
// country, of its national identity numbers' register (which Greenland
// shares with Denmark) and of its telephone number's prefix.
struct TUniqueKeys {
    std::uint32_t row = 0;
    std::uint32_t country = 0;
    std::uint64_t countryRank = 0;
    std::uint64_t registerRank = 0;
    std::uint32_t phoneGroup = 0;
    std::uint64_t phoneRank = 0;
};

class TUniqueValues {
public:
    struct TWants {
        bool nationalId = false;
        bool bankAccount = false;
        bool phone = false;
    };

    // Raises TTooFewValues, before anything is written, when a country's
    // number space is too small for its share of the run.
    TUniqueValues(const TRecordPlan& plan, const TPeopleRows& rows, const TIdentityNumbers* numbers,
                  const TBirthDateDrawer& birthDates, const TWants& wants);
    ~TUniqueValues();

    // Whether records' address rows are dealt (see above).
    bool DealsAddresses() const { return dealsAddresses_; }
    TUniqueKeys KeysOf(std::uint64_t index) const;

    // The number that sets record `index`'s user name apart.
    std::uint64_t UserNumber(std::uint64_t index) const { return users_->At(index); }

    // Not numbered for a country without numbers: its draw then says so.
    struct TNationalIdKey {
        bool numbered = false;
        std::uint64_t serial = 0;
        // Where the number carries the birth date, the date follows from it.
        std::optional<QDate> birthDate;
    };
    TNationalIdKey NationalIdKey(const TUniqueKeys& keys, std::uint64_t index) const;

    struct TBankKey {
        bool numbered = false;
        std::size_t bank = 0;
        std::uint64_t serial = 0;
    };
    TBankKey BankKey(const TUniqueKeys& keys) const;

    // `stored` with its last digits made the record's own.
    void Phone(const TUniqueKeys& keys, std::string_view stored, std::string& out) const;

private:
    struct TCountry;
    struct TRegister;
    struct TSlot {
        std::uint32_t row;
        std::uint32_t country;
        std::uint32_t inCountry;
        std::uint32_t inRegister;
        std::uint32_t phoneGroup;
        std::uint32_t inPhoneGroup;
    };

    void DealRows(const TPeopleRows& rows);
    void GatherRegisters();
    void CheckNationalIds(const TRecordPlan& plan, const TBirthDateDrawer& birthDates);
    void CheckBankAccounts(const TRecordPlan& plan, const TIdentityNumbers& numbers);
    void CheckPhones(const TRecordPlan& plan);
    // The most records a run can hold when each row's share of it must fit
    // `space` values among `rowsSharing` rows.
    std::uint64_t MostRecords(std::uint64_t space, std::uint64_t rowsSharing) const;
    void Refuse(const std::string& what, const std::string& where, std::uint64_t most,
                std::uint64_t count) const;

    std::uint64_t seed_;
    bool dealsAddresses_ = false;
    std::optional<TUniqueOrder> users_;
    std::optional<TUniqueOrder> deal_;
    std::vector<TSlot> slots_;
    std::vector<TCountry> countries_;
    std::vector<TRegister> registers_;
    std::vector<std::uint32_t> phoneGroupSizes_;
    std::vector<std::uint64_t> phoneGroupOffsets_;
    std::optional<TUniqueOrder> phoneDigits_;
    QDate firstBirth_;
    QDate lastBirth_;
};

} // namespace tavrinel::engine
