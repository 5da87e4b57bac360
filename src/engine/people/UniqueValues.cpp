/*
 * Makes chosen fields unique across a run's records by giving each record distinct ranks and
 * passing them through keyed orders. Every address row becomes a slot ranked within its country,
 * its national-id register and its telephone group. The deal order spreads record indices over
 * whole rounds of slots, so a record's rank in a group is its round times the group's size plus
 * its slot's place. The constructor refuses up front when those ranks would outgrow the space a
 * field's values can take.
 */
#include "UniqueValues.h"

#include "IdentityNumbers.h"
#include "PeopleRows.h"
#include "engine/model/Errors.h"
#include "engine/model/RecordKey.h"
#include "engine/model/Words.h"
#include "identity/bank/BankAccounts.h"
#include "identity/national_id/NationalIds.h"
#include "store/DatabaseTables.h"

#include <QHash>
#include <algorithm>
#include <iterator>
#include <limits>

namespace tavrinel::engine {

namespace {

// Every telephone format leaves at least its last four digits free, so any
// four digits there keep a number valid and in its place's range.
constexpr int PhoneDigits = 4;
// The count of four-digit endings, 0000 to 9999: every telephone group's ranks must stay below it.
constexpr std::uint64_t PhoneSpace = 10000;

// What each keyed order is for, beside the country it serves.
enum class TPurpose : std::uint64_t { Users, Deal, PhoneDigits, NationalId, BankAccount };

// Mixes the country's FNV-1a hash with the purpose in its low three bits, so each purpose and
// country keys its own order; the multiplication wraps modulo 2^64.
std::uint64_t PurposeKey(TPurpose purpose, std::string_view country = {}) {
    std::uint64_t hash = 0xcbf29ce484222325ULL; // FNV-1a
    for (const char c : country) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash * 8 + static_cast<std::uint64_t>(purpose);
}

// The text before a number's last four digits: numbers that differ there
// never clash.
QString PhonePrefix(const QString& telephone) {
    // Walks back from the end counting digits; the text left of the fourth-last digit is the
    // prefix, so "+00 12 34 56 78" gives "+00 12 34 ". A number with fewer than four digits gives
    // an empty prefix and shares that group.
    int digits = 0;
    for (qsizetype i = telephone.size(); i-- > 0;) {
        if (telephone[i].isDigit() && ++digits == PhoneDigits)
            return telephone.left(i);
    }
    return QString();
}

// Caps at the largest uint64 instead of wrapping, so a product of large counts never turns into a
// small number; a zero factor gives 0.
std::uint64_t SaturatingProduct(std::uint64_t a, std::uint64_t b) {
    if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a)
        return std::numeric_limits<std::uint64_t>::max();
    return a * b;
}

} // namespace

struct TUniqueValues::TCountry {
    std::string name;
    std::string iso;
    // The country's address rows, also the next in-country rank DealRows hands out.
    std::uint32_t rows = 0;
    // The register of its national identity numbers.
    std::uint32_t idRegister = 0;
    std::uint64_t banks = 0;
    std::optional<TUniqueOrder> bankOrder;
};

// The countries whose people one register numbers (Denmark and Greenland):
// their numbers come from one space, so that none is given twice.
struct TUniqueValues::TRegister {
    std::string iso;
    // Its countries in the run, as a message names them, and their rows.
    std::string names;
    std::uint32_t rows = 0;
    // Serials per birth date (or in all), and how many birth dates the
    // numbers tell apart.
    std::optional<TNationalIdSerials> ids;
    // Stays 1 when the numbers hold no birth date, so the space is just the serial count.
    std::uint64_t dateKeys = 1;
    // Set when the birth dates span a whole year cycle, so one number stands for several birth
    // years.
    bool datesCycle = false;
    std::optional<TUniqueOrder> idOrder;
};

TUniqueValues::TUniqueValues(const TRecordPlan& plan, const TPeopleRows& rows,
                             const TIdentityNumbers* numbers, const TBirthDateDrawer& birthDates,
                             const TWants& wants)
    : seed_(plan.seed), firstBirth_(birthDates.Earliest()), lastBirth_(birthDates.Latest()) {
    if (plan.uniqueFields.email || plan.uniqueFields.username)
        users_.emplace(plan.count, plan.seed, TStream::UniqueField, PurposeKey(TPurpose::Users));
    dealsAddresses_ = wants.nationalId || wants.bankAccount || wants.phone;
    if (!dealsAddresses_)
        return;
    DealRows(rows);
    // One slot per address row is needed, or the deal would not match the table.
    if (slots_.empty() || !rows.Addresses() || slots_.size() != rows.Addresses()->Count())
        throw TRunError("the addresses changed while the run read them");
    // Dealt over as many whole rounds as the run needs, so that a short run
    // still reaches every row.
    const std::uint64_t rounds = (plan.count + slots_.size() - 1) / slots_.size();
    // 1000 records over 300 slots take 4 rounds, a deal of 1200 places; place p is round p / 300
    // of slot p % 300.
    deal_.emplace(SaturatingProduct(rounds, slots_.size()), plan.seed, TStream::UniqueField,
                  PurposeKey(TPurpose::Deal));
    for (TCountry& country : countries_)
        country.iso = rows.IsoCodeOf(QString::fromStdString(country.name));
    GatherRegisters();
    if (wants.nationalId)
        CheckNationalIds(plan, birthDates);
    if (wants.bankAccount && numbers)
        CheckBankAccounts(plan, *numbers);
    if (wants.phone)
        CheckPhones(plan);
}

TUniqueValues::~TUniqueValues() = default;

void TUniqueValues::DealRows(const TPeopleRows& rows) {
    QHash<QString, std::uint32_t> countryIds;
    QHash<QString, std::uint32_t> phoneGroupIds;
    rows.ForEachAddress([&](const TFieldReader& field) {
        const QString countryName = field(column::Country);
        auto country = countryIds.constFind(countryName);
        if (country == countryIds.constEnd()) {
            country = countryIds.insert(countryName, static_cast<std::uint32_t>(countries_.size()));
            countries_.push_back({});
            countries_.back().name = countryName.toStdString();
        }
        const QString prefix = PhonePrefix(field(column::Telephone));
        auto group = phoneGroupIds.constFind(prefix);
        if (group == phoneGroupIds.constEnd()) {
            group =
                phoneGroupIds.insert(prefix, static_cast<std::uint32_t>(phoneGroupSizes_.size()));
            phoneGroupSizes_.push_back(0);
            phoneGroupOffsets_.push_back(PurposeKey(TPurpose::PhoneDigits, prefix.toStdString()) %
                                         PhoneSpace);
        }
        // Post-increments hand each row its rank within its country and its telephone group; the
        // register rank is left for GatherRegisters.
        slots_.push_back({static_cast<std::uint32_t>(slots_.size()), *country,
                          countries_[*country].rows++, 0, *group, phoneGroupSizes_[*group]++});
    });
}

// A register's rows are ranked in the order of the address rows, so that a
// country that is alone in its register in the run ranks them as before.
void TUniqueValues::GatherRegisters() {
    for (TCountry& country : countries_) {
        const std::string iso(NationalIdRegister(country.iso));
        auto known = std::find_if(registers_.begin(), registers_.end(),
                                  [&](const TRegister& other) { return other.iso == iso; });
        if (known == registers_.end()) {
            TRegister numbers;
            numbers.iso = iso;
            numbers.names = country.name;
            registers_.push_back(std::move(numbers));
            known = std::prev(registers_.end());
        } else {
            known->names += " and " + country.name;
        }
        country.idRegister = static_cast<std::uint32_t>(known - registers_.begin());
    }
    // Ranks are handed out in address-row order after every country is grouped, so each register's
    // ranks run from 0 to its rows minus one.
    for (TSlot& slot : slots_)
        slot.inRegister = registers_[countries_[slot.country].idRegister].rows++;
}

// Whole rounds the space holds, each round one record per slot: 10000 phone endings over a
// 3000-row group allow 3 rounds.
std::uint64_t TUniqueValues::MostRecords(std::uint64_t space, std::uint64_t rowsSharing) const {
    return SaturatingProduct(space / rowsSharing, slots_.size());
}

void TUniqueValues::Refuse(const std::string& what, const std::string& where, std::uint64_t most,
                           std::uint64_t count) const {
    throw TTooFewValues(what + " in " + where + " can differ for at most " + std::to_string(most) +
                        " records of this run, fewer than the " + std::to_string(count) +
                        " asked for");
}

void TUniqueValues::CheckNationalIds(const TRecordPlan& plan, const TBirthDateDrawer& birthDates) {
    const std::uint64_t rounds = (plan.count + slots_.size() - 1) / slots_.size();
    const QDate first = birthDates.Earliest();
    const QDate last = birthDates.Latest();
    for (TRegister& numbers : registers_) {
        numbers.ids = NationalIdSerials(numbers.iso, plan.syntheticIds);
        if (!numbers.ids)
            continue; // the draw names the country it knows no number for
        if (numbers.ids->perBirthDate) {
            // Every day from the earliest to the latest birth date, both ends included: a range of
            // one leap year gives 366.
            numbers.dateKeys = static_cast<std::uint64_t>(first.daysTo(last)) + 1;
            const int cycle = numbers.ids->yearCycle;
            // When the range spans a full cycle, only the days of one cycle from the first date
            // are told apart.
            numbers.datesCycle = cycle > 0 && first.addYears(cycle) <= last;
            if (numbers.datesCycle)
                numbers.dateKeys = static_cast<std::uint64_t>(first.daysTo(first.addYears(cycle)));
        }
        const std::uint64_t space = SaturatingProduct(numbers.ids->count, numbers.dateKeys);
        // The highest register rank is rounds × rows − 1, so the space must hold rounds × rows
        // values.
        if (SaturatingProduct(rounds, numbers.rows) > space)
            Refuse("national identity numbers (" +
                       OptionGiven("unique-fields", "national-id", plan.spelling) + ", ages " +
                       std::to_string(plan.people.ages.min) + "-" +
                       std::to_string(plan.people.ages.max) + ")",
                   numbers.names, MostRecords(space, numbers.rows), plan.count);
        // A register's countries in the run, in the order of their rows.
        std::string key;
        for (const TCountry& country : countries_)
            if (&registers_[country.idRegister] == &numbers)
                key += (key.empty() ? "" : "/") + country.name;
        // Keyed by the joined country names, so a register serving another set of countries in the
        // run gets another order.
        numbers.idOrder.emplace(space, plan.seed, TStream::UniqueField,
                                PurposeKey(TPurpose::NationalId, key));
    }
}

void TUniqueValues::CheckBankAccounts(const TRecordPlan& plan, const TIdentityNumbers& numbers) {
    const std::uint64_t rounds = (plan.count + slots_.size() - 1) / slots_.size();
    for (TCountry& country : countries_) {
        country.banks = numbers.BankCount(country.iso);
        // Each bank contributes its serials; BankKey splits a value back by the bank count.
        const std::uint64_t space =
            SaturatingProduct(country.banks, BankAccountSerials(country.iso));
        if (country.banks == 0)
            continue; // the draw names what the country lacks
        const std::string asked = OptionGiven("unique-fields", "bank-account", plan.spelling);
        if (space == 0)
            throw TTooFewValues("bank accounts in " + country.name + " cannot be made unique (" +
                                asked + ")");
        if (SaturatingProduct(rounds, country.rows) > space)
            Refuse("bank accounts (" + asked + ")", country.name, MostRecords(space, country.rows),
                   plan.count);
        country.bankOrder.emplace(space, plan.seed, TStream::UniqueField,
                                  PurposeKey(TPurpose::BankAccount, country.name));
    }
}

void TUniqueValues::CheckPhones(const TRecordPlan& plan) {
    const std::uint64_t rounds = (plan.count + slots_.size() - 1) / slots_.size();
    // A country's check is as tight as its biggest prefix group, since ranks are counted within
    // the group.
    std::vector<std::uint64_t> largestGroup(countries_.size(), 0);
    for (const TSlot& slot : slots_)
        largestGroup[slot.country] =
            std::max<std::uint64_t>(largestGroup[slot.country], phoneGroupSizes_[slot.phoneGroup]);
    for (std::size_t country = 0; country < countries_.size(); ++country) {
        if (SaturatingProduct(rounds, largestGroup[country]) > PhoneSpace)
            Refuse("telephone numbers (" + OptionGiven("unique-fields", "phone", plan.spelling) +
                       ")",
                   countries_[country].name, MostRecords(PhoneSpace, largestGroup[country]),
                   plan.count);
    }
    phoneDigits_.emplace(PhoneSpace, plan.seed, TStream::UniqueField,
                         PurposeKey(TPurpose::PhoneDigits));
}

TUniqueKeys TUniqueValues::KeysOf(std::uint64_t index) const {
    // With 300 slots, place 905 is round 3 of slot 5; if slot 5 is third in a 40-row country, its
    // country rank is 3 × 40 + 2 = 122.
    const std::uint64_t dealt = deal_->At(index);
    const std::uint64_t round = dealt / slots_.size();
    const TSlot& slot = slots_[dealt % slots_.size()];
    TUniqueKeys keys;
    keys.row = slot.row;
    keys.country = slot.country;
    const TCountry& country = countries_[slot.country];
    keys.countryRank = round * country.rows + slot.inCountry;
    keys.registerRank = round * registers_[country.idRegister].rows + slot.inRegister;
    keys.phoneGroup = slot.phoneGroup;
    keys.phoneRank = round * phoneGroupSizes_[slot.phoneGroup] + slot.inPhoneGroup;
    return keys;
}

TUniqueValues::TNationalIdKey TUniqueValues::NationalIdKey(const TUniqueKeys& keys,
                                                           std::uint64_t index) const {
    const TRegister& numbers = registers_[countries_[keys.country].idRegister];
    if (!numbers.idOrder)
        return {};
    const std::uint64_t value = numbers.idOrder->At(keys.registerRank);
    if (!numbers.ids->perBirthDate)
        return {true, value, std::nullopt};
    // The remainder picks the birth day and the quotient the serial: value 1000 over 366 days
    // gives day 268 after the first date and serial 2.
    QDate birth = firstBirth_.addDays(static_cast<qint64>(value % numbers.dateKeys));
    if (numbers.datesCycle) {
        // The number tells the day but not the century: any of the
        // candidate years in the range gives the same number.
        const int cycle = numbers.ids->yearCycle;
        std::vector<QDate> candidates;
        // birth lies less than a cycle after the first date and the range spans a cycle, so adding
        // 0 years yields a candidate.
        for (int years = 0;; years += cycle) {
            const QDate date = birth.addYears(years);
            if (date > lastBirth_)
                break;
            // QDate::addYears moves 29 February to 28 February in a common year; the day check
            // drops such dates.
            if (date.day() == birth.day())
                candidates.push_back(date);
        }
        // Keyed by the record index, so the century chosen depends only on the seed and the
        // record.
        Random random = RecordRandom(seed_, TStream::Birthdate, index);
        birth = candidates[random.Below(candidates.size())];
    }
    return {true, value / numbers.dateKeys, birth};
}

TUniqueValues::TBankKey TUniqueValues::BankKey(const TUniqueKeys& keys) const {
    const TCountry& country = countries_[keys.country];
    if (!country.bankOrder)
        return {};
    const std::uint64_t value = country.bankOrder->At(keys.countryRank);
    // The remainder picks the bank and the quotient its serial: value 23 over 5 banks gives bank
    // 3, serial 4.
    return {true, static_cast<std::size_t>(value % country.banks), value / country.banks};
}

void TUniqueValues::Phone(const TUniqueKeys& keys, std::string_view stored,
                          std::string& out) const {
    std::uint64_t digits =
        phoneDigits_->At((keys.phoneRank + phoneGroupOffsets_[keys.phoneGroup]) % PhoneSpace);
    const std::size_t start = out.size();
    out.append(stored);
    int replaced = 0;
    // Overwrites the last four digit characters of the appended text, least significant first,
    // skipping spaces and signs: 427 turns "56 78" into "04 27".
    for (std::size_t i = out.size(); i-- > start && replaced < PhoneDigits;) {
        if (out[i] >= '0' && out[i] <= '9') {
            out[i] = static_cast<char>('0' + digits % 10);
            digits /= 10;
            ++replaced;
        }
    }
}

} // namespace tavrinel::engine
