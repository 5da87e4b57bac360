#include "engine/people/RecordSource.h"
#include "store/SQLConnection.h"

#include <gtest/gtest.h>
#include <set>

using namespace tavrinel;
using namespace tavrinel::engine;

namespace {

const std::string BundledDatabase = TAVRINEL_DATABASE_PATH;

// A schema's person columns ask for one record here and a stretch there:
// each record's values must not depend on which.
TEST(PeopleValuesTest, ARecordMadeAloneHasItsValuesOfAStretchOrOfScatteredOnes) {
    TSQLConnection connection(QString::fromStdString(BundledDatabase),
                              TSQLConnection::TAccess::ReadOnly);
    TSharedDatabase database{connection, {}};
    TRecordPlan plan;
    plan.people.asOf = QDate(2026, 12, 15);
    for (const TField field :
         {TField::GivenName, TField::City, TField::Email, TField::Birthdate, TField::NationalId})
        plan.columns.push_back({field, std::string(InfoOf(field).key)});
    plan.seed = 7;
    plan.count = 100;
    const std::size_t columns = plan.columns.size();
    const TPeopleValues people(database, std::move(plan), BundledDatabase);

    TPeopleValues::TRecords stretch;
    people.Make(stretch, 20, 60);
    ASSERT_EQ(stretch.values.ends.size(), 40 * columns);
    std::set<std::string> emails;
    for (const std::uint64_t record : {20, 21, 41, 59}) {
        TPeopleValues::TRecords alone;
        for (std::size_t column = 0; column < columns; ++column) {
            SCOPED_TRACE(testing::Message() << "record " << record << ", column " << column);
            const std::string value(people.Value(stretch, record, column));
            EXPECT_FALSE(value.empty());
            EXPECT_EQ(people.Value(alone, record, column), value);
        }
        emails.insert(std::string(people.Value(stretch, record, 2)));
    }
    EXPECT_EQ(emails.size(), 4u);
    // Outside the stretch, the record asked for is made alone, and the stretch stays.
    EXPECT_FALSE(people.Value(stretch, 75, 0).empty());
    EXPECT_EQ(stretch.first, 20u);
    EXPECT_EQ(stretch.aloneRecord, 75u);

    // Scattered records, made together, have the values each has alone.
    TPeopleValues::TRecords some;
    people.MakeSome(some, {3, 41, 97});
    for (const std::uint64_t record : {3, 41, 97}) {
        TPeopleValues::TRecords alone;
        for (std::size_t column = 0; column < columns; ++column)
            EXPECT_EQ(people.Value(some, record, column), people.Value(alone, record, column));
    }
    EXPECT_FALSE(some.aloneRecord.has_value());
}

} // namespace
