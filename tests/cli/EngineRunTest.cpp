#include "GenerateRun.h"

#include <QByteArray>
#include <QList>
#include <gtest/gtest.h>

using namespace tavrinel::testing;

namespace {

const std::string BundledDatabase = TAVRINEL_DATABASE_PATH;

GenerateRun Bundled(std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), {"--database", BundledDatabase, "--as-of", "2026-12-15"});
    return Generate(arguments);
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

TEST(EngineRunTest, ShardsPutTogetherAreTheWholeRun) {
    for (const char* format : {"text", "csv", "json", "jsonl"}) {
        for (const auto& variant : Variants) {
            const auto base = With(variant, {"--output", format, "--seed", "21", "--count", "37"});
            const GenerateRun whole = Bundled(base);
            ASSERT_EQ(whole.status, 0) << whole.err;
            for (const int parts : {1, 3, 8}) {
                std::string joined;
                for (int part = 1; part <= parts; ++part) {
                    const GenerateRun shard = Bundled(With(
                        base, {"--shard", std::to_string(part) + "/" + std::to_string(parts)}));
                    ASSERT_EQ(shard.status, 0) << shard.err;
                    joined += shard.out;
                }
                EXPECT_EQ(joined, whole.out) << format << " " << variant.front() << " " << parts;
            }
        }
    }
}

TEST(EngineRunTest, EveryThreadCountWritesTheSameBytes) {
    // Long enough for many blocks, so the threads really share the work.
    for (const auto& variant : Variants) {
        const auto base = With(variant, {"--output", "jsonl", "--seed", "5", "--count", "6000"});
        const GenerateRun one = Bundled(With(base, {"--threads", "1"}));
        ASSERT_EQ(one.status, 0) << one.err;
        for (const char* threads : {"2", "7"})
            EXPECT_EQ(Bundled(With(base, {"--threads", threads})).out, one.out)
                << variant.front() << " with " << threads << " threads";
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
        for (qsizetype i = 0; i + 1 < shortRun.size(); ++i)
            EXPECT_EQ(shortRun[i], longRun[i]) << variant.front() << " record " << i;
    }
}

TEST(EngineRunTest, ColumnsChooseOrderRenameAndImplyTheirFields) {
    const GenerateRun run =
        Bundled({"--output", "csv", "--seed", "4", "--count", "3", "--country", "Poland",
                 "--columns", "surname:last_name, given_name:first_name,city,age,national_id"});
    ASSERT_EQ(run.status, 0) << run.err;
    const QList<QByteArray> lines = QByteArray::fromStdString(run.out).split('\n');
    EXPECT_EQ(lines[0], "last_name,first_name,city,age,national_id\r");
    // The same record with every field, by the same seed.
    const GenerateRun full = Bundled({"--output", "jsonl", "--seed", "4", "--count", "3",
                                      "--country", "Poland", "--info", "both", "--identity"});
    const QList<QByteArray> fullLines = QByteArray::fromStdString(full.out).split('\n');
    for (int i = 1; i <= 3; ++i) {
        const QList<QByteArray> values = lines[i].trimmed().split(',');
        ASSERT_EQ(values.size(), 5) << lines[i].toStdString();
        for (const QByteArray& value : values)
            EXPECT_NE(fullLines[i - 1].indexOf(value), -1)
                << value.toStdString() << " not in " << fullLines[i - 1].toStdString();
    }
}

} // namespace
