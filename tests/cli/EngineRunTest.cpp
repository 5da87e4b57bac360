/*
 * Uses the command-line generator to check that output does not depend on how the work is split.
 * Shards joined in order must equal the whole run, and every thread count must write the same
 * bytes. Early records must keep their bytes when the count grows. --columns must pick, order and
 * rename fields so they match a full JSON run with the same seed. Every run goes through Bundled,
 * which adds the bundled database and a fixed day.
 */
#include "GenerateRun.h"
#include "OutputRecords.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <gtest/gtest.h>

using namespace tavrinel::testing;

namespace {

const std::string BundledDatabase = TAVRINEL_DATABASE_PATH;

// On as many cores as the threads the tests ask for, whatever this machine has.
GenerateRun Bundled(std::vector<std::string> arguments) {
    // The database pair goes last, and OnTheDay is then applied to the whole list.
    arguments.insert(arguments.end(), {"--database", BundledDatabase});
    arguments = OnTheDay(std::move(arguments), "2026-12-15");
    return Generate(arguments, 64);
}

std::vector<std::string> With(std::vector<std::string> arguments,
                              const std::vector<std::string>& more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// The option sets a record's bytes can depend on.
const std::vector<std::vector<std::string>> Variants = {
    {"--info", "both"},
    {"--unique", "--name-format", "initial"},
    {"--identity", "--info", "address"},
};

// --unique-fields deals its values over the whole run, so a record there
// depends on the run's length too; shards and threads still agree.
std::vector<std::vector<std::string>> WithUniqueFields() {
    // Variants is copied so that the shared list stays free of --unique-fields. Under that option
    // a record depends on the run's length, which the growing-run test would not accept.
    std::vector<std::vector<std::string>> variants = Variants;
    variants.push_back({"--unique-fields", "email,username,national-id,bank-account,phone",
                        "--identity", "--info", "both"});
    return variants;
}

TEST(EngineRunTest, ShardsPutTogetherAreTheWholeRun) {
    for (const char* format : {"text", "csv", "json", "jsonl"}) {
        for (const auto& variant : WithUniqueFields()) {
            // 37 records do not divide evenly into 3 or 8 shards, so shards of unequal size are
            // covered.
            const auto base = With(variant, {"--output", format, "--seed", "21", "--count", "37"});
            const GenerateRun whole = Bundled(base);
            ASSERT_EQ(whole.status, 0) << whole.err;
            // With one part, the single shard alone must reproduce the whole run.
            for (const int parts : {1, 3, 8}) {
                std::string joined;
                // Parts are numbered from 1 and passed as part/parts, such as 2/3, and their
                // outputs are joined in that order.
                for (int part = 1; part <= parts; ++part) {
                    const GenerateRun shard = Bundled(With(
                        base, {"--shard", std::to_string(part) + "/" + std::to_string(parts)}));
                    ASSERT_EQ(shard.status, 0) << shard.err;
                    joined += shard.out;
                }
                // Each variant starts with a different option, so variant.front() is enough to
                // name the failing variant.
                EXPECT_EQ(joined, whole.out) << format << " " << variant.front() << " " << parts;
            }
        }
    }
}

TEST(EngineRunTest, EveryThreadCountWritesTheSameBytes) {
    // Long enough for many blocks, so the threads really share the work.
    for (const auto& variant : WithUniqueFields()) {
        const auto base = With(variant, {"--output", "jsonl", "--seed", "5", "--count", "6000"});
        const GenerateRun one = Bundled(With(base, {"--threads", "1"}));
        ASSERT_EQ(one.status, 0) << one.err;
        for (const char* threads : {"2", "7"}) {
            const GenerateRun many = Bundled(With(base, {"--threads", threads}));
            // Here the check is that standard error is empty, not the status.
            EXPECT_EQ(many.err, "");
            EXPECT_EQ(many.out, one.out) << variant.front() << " with " << threads << " threads";
        }
    }
}

TEST(EngineRunTest, ARecordStaysTheSameWhenTheRunGrows) {
    for (const auto& variant : Variants) {
        const auto base = With(variant, {"--output", "jsonl", "--seed", "9"});
        const QList<QByteArray> shortRun =
            QByteArray::fromStdString(Bundled(With(base, {"--count", "10"})).out).split('\n');
        const QList<QByteArray> longRun =
            QByteArray::fromStdString(Bundled(With(base, {"--count", "2000"})).out).split('\n');
        ASSERT_GE(longRun.size(), shortRun.size());
        // Stopping at i + 1 skips the last piece of the split, which is empty when the output ends
        // in a newline.
        for (qsizetype i = 0; i + 1 < shortRun.size(); ++i)
            EXPECT_EQ(shortRun[i], longRun[i]) << variant.front() << " record " << i;
    }
}

TEST(EngineRunTest, ColumnsChooseOrderRenameAndImplyTheirFields) {
    const std::vector<std::string> choice = {"--seed", "4", "--count", "3", "--country", "Poland"};
    // Each entry is either field:header, as in surname:last_name, or a bare field that keeps its
    // own name. The space after a comma is part of the input under test.
    const GenerateRun run =
        Bundled(With(choice, {"--output", "csv", "--columns",
                              "surname:last_name, given_name:first_name,city,age,national_id"}));
    ASSERT_EQ(run.status, 0) << run.err;
    // The same records with every field, by the same seed.
    const GenerateRun full =
        Bundled(With(choice, {"--output", "jsonl", "--info", "both", "--identity"}));
    ASSERT_EQ(full.status, 0) << full.err;

    // The CSV run asked for neither --info nor --identity, so its columns had to bring in those
    // fields by themselves. The full run supplies every field to compare against.
    const std::vector<std::vector<std::string>> rows = CsvRows(run.out);
    const QJsonArray records = JsonLines(full.out);
    // Each CSV column under its new name, and the JSON key of its field.
    const std::pair<std::string, QString> columns[] = {{"last_name", "surname"},
                                                       {"first_name", "given_name"},
                                                       {"city", "city"},
                                                       {"age", "age"},
                                                       {"national_id", "national_id"}};
    // One header row plus one row per record, so 3 records give 4 rows.
    ASSERT_EQ(rows.size(), 4u);
    ASSERT_EQ(records.size(), 3);
    ASSERT_EQ(rows[0].size(), std::size(columns));
    for (std::size_t column = 0; column < std::size(columns); ++column)
        EXPECT_EQ(rows[0][column], columns[column].first);
    for (qsizetype record = 0; record < records.size(); ++record) {
        // Row 0 is the header, so record n is row n + 1.
        const std::vector<std::string>& row = rows[std::size_t(record) + 1];
        const QJsonObject object = records[record].toObject();
        ASSERT_EQ(row.size(), std::size(columns)) << "record " << record;
        for (std::size_t column = 0; column < std::size(columns); ++column) {
            const auto& [name, key] = columns[column];
            SCOPED_TRACE("record " + std::to_string(record) + ", " + name);
            const QJsonValue value = object.value(key);
            // JSON writes the age as a number, CSV as its digits.
            if (key == QLatin1String("age")) {
                ASSERT_TRUE(value.isDouble());
                // The JSON number is converted to an integer, so an age of 34 must appear in the
                // CSV as the digits "34".
                EXPECT_EQ(row[column], std::to_string(value.toInteger()));
            } else {
                ASSERT_TRUE(value.isString());
                EXPECT_EQ(row[column], value.toString().toStdString());
            }
        }
    }
}

} // namespace
