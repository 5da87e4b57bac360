#include "GenerateRun.h"
#include "OutputRecords.h"
#include "store/SqliteHandles.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sqlite3.h>

using namespace tavrinel;
using namespace tavrinel::testing;

namespace {

const std::string BundledDatabase = TAVRINEL_DATABASE_PATH;

// Every column kind, and references through a ref to a ref.
const char* EveryKind = R"(seed: 5
as_of: 2026-12-15
tables:
  customers:
    count: 300
    people: {gender: female, country: Norway, age: 30-40}
    columns:
      id:     {sequence: {start: 10, step: 5}, key: true}
      name:   {field: name}
      email:  {field: email, unique: true}
      born:   {field: birthdate}
      since:  {date: {from: 2020-01-01, to: 2020-01-31}}
      tier:   {choice: {gold: 1, silver: 3}}
      note:   {choice: [a, b], null: 0.5}
      code:   {pattern: "C-{sequence:05}-{letters:2}{digits:3}"}
      score:  {integer: {min: -5, max: 5}}
  accounts:
    count: 900
    columns:
      id:       {uuid: {}, key: true}
      customer: {ref: customers.id, pick: zipf}
      holder:   {ref: customers.name, same_as: customer}
      who:      {field: name, person: customer}
      opened:   {date: {after: customers.since, within_days: 10}, same_as: customer}
      stamp:    {timestamp: {after: opened, within_days: 1}}
      balance:  {decimal: {min: 0, max: 1000, scale: 2, distribution: lognormal}}
      rank:     {integer: {min: 1, max: 900}, unique: true}
  moves:
    count: 2000
    columns:
      id:      {sequence: {}, key: true}
      account: {ref: accounts.id}
      owner:   {ref: accounts.customer, same_as: account}
      amount:  {decimal: {min: -100, max: 100, scale: 1, distribution: normal}}
)";

class SchemaTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& text) {
        const QString path = dir_.filePath(QString::fromStdString(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), static_cast<qint64>(text.size()));
        return path.toStdString();
    }
    std::string Path(const std::string& name) const {
        return dir_.filePath(QString::fromStdString(name)).toStdString();
    }
    static std::string Read(const std::string& path) {
        QFile file(QString::fromStdString(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }
    static GenerateRun Run(std::vector<std::string> arguments) {
        arguments.insert(arguments.end(), {"--database", BundledDatabase});
        return Generate(arguments);
    }
    // Each table of the run as JSON Lines.
    std::map<std::string, QJsonArray> Tables(const std::string& schema,
                                             std::vector<std::string> more = {}) {
        const std::string out = Path("jsonl");
        std::vector<std::string> arguments = {"--schema", schema, "--output", "jsonl", "-o", out};
        arguments.insert(arguments.end(), more.begin(), more.end());
        const GenerateRun run = Run(arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        std::map<std::string, QJsonArray> tables;
        for (const QString& file : QDir(QString::fromStdString(out)).entryList(QDir::Files))
            tables[QFileInfo(file).baseName().toStdString()] =
                JsonLines(Read(out + "/" + file.toStdString()));
        return tables;
    }

    QTemporaryDir dir_;
};

std::string Text(const QJsonValue& value) {
    return value.toString().toStdString();
}

std::map<std::string, QJsonObject> ById(const QJsonArray& rows) {
    std::map<std::string, QJsonObject> byId;
    for (const QJsonValue& row : rows)
        byId[row.toObject().value("id").toVariant().toString().toStdString()] = row.toObject();
    return byId;
}

TEST_F(SchemaTest, EveryKindKeepsItsRangeAndEveryReferenceResolves) {
    auto tables = Tables(Write("kinds.yaml", EveryKind));
    ASSERT_EQ(tables["customers"].size(), 300);
    ASSERT_EQ(tables["accounts"].size(), 900);
    ASSERT_EQ(tables["moves"].size(), 2000);
    const auto customers = ById(tables["customers"]);
    const auto accounts = ById(tables["accounts"]);
    std::set<std::string> emails, codes, uuids;
    std::set<int> ranks;
    int nulls = 0, gold = 0;
    const QRegularExpression code(QStringLiteral("^C-\\d{5}-[A-Z]{2}\\d{3}$"));
    const QRegularExpression uuid(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    for (int i = 0; i < 300; ++i) {
        const QJsonObject row = tables["customers"][i].toObject();
        EXPECT_EQ(row.value("id").toInteger(), 10 + 5 * i);
        EXPECT_TRUE(emails.insert(Text(row.value("email"))).second);
        const QDate born = QDate::fromString(row.value("born").toString(), Qt::ISODate);
        EXPECT_TRUE(born.isValid() && born.year() >= 1985 && born.year() <= 1996);
        const QDate since = QDate::fromString(row.value("since").toString(), Qt::ISODate);
        EXPECT_TRUE(since >= QDate(2020, 1, 1) && since <= QDate(2020, 1, 31));
        gold += row.value("tier") == "gold";
        nulls += row.value("note").isNull();
        EXPECT_TRUE(code.match(row.value("code").toString()).hasMatch());
        EXPECT_EQ(row.value("code").toString().mid(2, 5).toInt(), i + 1);
        EXPECT_TRUE(row.value("score").isDouble());
        EXPECT_LE(std::abs(row.value("score").toInt()), 5);
    }
    EXPECT_NEAR(gold, 75, 30);
    EXPECT_NEAR(nulls, 150, 40);
    for (const QJsonValue& value : tables["accounts"]) {
        const QJsonObject row = value.toObject();
        EXPECT_TRUE(uuid.match(row.value("id").toString()).hasMatch());
        EXPECT_TRUE(uuids.insert(Text(row.value("id"))).second);
        const std::string customer = std::to_string(row.value("customer").toInteger());
        ASSERT_EQ(customers.count(customer), 1u) << customer;
        const QJsonObject parent = customers.at(customer);
        EXPECT_EQ(row.value("holder"), parent.value("name"));
        EXPECT_EQ(row.value("who"), parent.value("name"));
        const QDate since = QDate::fromString(parent.value("since").toString(), Qt::ISODate);
        const QDate opened = QDate::fromString(row.value("opened").toString(), Qt::ISODate);
        EXPECT_GE(opened, since);
        EXPECT_LE(opened, since.addDays(10));
        const QDateTime stamp = QDateTime::fromString(row.value("stamp").toString(),
                                                      QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        EXPECT_TRUE(stamp.isValid()) << Text(row.value("stamp"));
        EXPECT_GE(stamp.date(), opened);
        EXPECT_LE(stamp.date(), opened.addDays(1));
        const double balance = row.value("balance").toDouble();
        EXPECT_TRUE(balance >= 0 && balance <= 1000);
        EXPECT_TRUE(ranks.insert(row.value("rank").toInt()).second);
    }
    EXPECT_EQ(*ranks.begin(), 1);
    EXPECT_EQ(*ranks.rbegin(), 900);
    for (const QJsonValue& value : tables["moves"]) {
        const QJsonObject row = value.toObject();
        const std::string account = Text(row.value("account"));
        ASSERT_EQ(accounts.count(account), 1u);
        EXPECT_EQ(row.value("owner"), accounts.at(account).value("customer"));
        EXPECT_LE(std::abs(row.value("amount").toDouble()), 100);
    }
}

TEST_F(SchemaTest, ShardsPutTogetherAreEachTableByteForByte) {
    const std::string schema = Write("kinds.yaml", EveryKind);
    for (const char* format : {"csv", "json", "jsonl"}) {
        SCOPED_TRACE(format);
        const std::string whole = Path(std::string("whole-") + format);
        ASSERT_EQ(Run({"--schema", schema, "--output", format, "-o", whole}).status, 0);
        std::map<std::string, std::string> joined;
        for (int part = 1; part <= 3; ++part) {
            const std::string out = Path(std::string("part-") + format + std::to_string(part));
            const GenerateRun run = Run({"--schema", schema, "--output", format, "-o", out,
                                         "--shard", std::to_string(part) + "/3"});
            ASSERT_EQ(run.status, 0) << run.err;
            for (const char* table : {"customers", "accounts", "moves"})
                joined[table] += Read(out + "/" + table + "." + format);
        }
        for (const auto& [table, bytes] : joined)
            EXPECT_EQ(bytes, Read(whole + "/" + table + "." + format)) << table;
    }
}

TEST_F(SchemaTest, TheSeedDecidesEveryByteAndTheCommandLineWins) {
    const std::string schema = Write("kinds.yaml", EveryKind);
    const auto first = Tables(schema);
    EXPECT_EQ(Tables(schema), first);
    EXPECT_EQ(Tables(schema, {"--seed", "5"}), first);
    EXPECT_NE(Tables(schema, {"--seed", "6"})["accounts"], first.at("accounts"));
    const auto scaled = Tables(schema, {"--count-scale", "0.1"});
    EXPECT_EQ(scaled.at("customers").size(), 30);
    EXPECT_EQ(scaled.at("moves").size(), 200);
}

TEST_F(SchemaTest, SqliteOutputHoldsEveryTableWithLiveForeignKeys) {
    const std::string file = Path("shop.sqlite");
    const GenerateRun run =
        Run({"--schema", Write("kinds.yaml", EveryKind), "--output", "sqlite", "-o", file});
    ASSERT_EQ(run.status, 0) << run.err;
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    const DatabaseHandle db(raw);
    const auto scalar = [&](const char* sql) {
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db.get(), sql, -1, &statement, nullptr), SQLITE_OK) << sql;
        const StatementHandle owned(statement);
        return sqlite3_step(statement) == SQLITE_ROW
                   ? std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)))
                   : std::string("(none)");
    };
    EXPECT_EQ(scalar("SELECT count(*) FROM moves"), "2000");
    EXPECT_EQ(scalar("PRAGMA foreign_key_check"), "(none)");
    EXPECT_EQ(scalar("SELECT count(*) FROM pragma_foreign_key_list('moves')"), "1");
    EXPECT_EQ(scalar("SELECT count(*) FROM customers WHERE note IS NULL") != "0", true);
    ASSERT_EQ(sqlite3_exec(db.get(), "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_NE(sqlite3_exec(db.get(), "INSERT INTO moves VALUES (0, 'nowhere', 1, 1)", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
}

TEST_F(SchemaTest, RefusalsComeBeforeAnythingIsWritten) {
    const std::string small = Write("small.yaml", R"(tables:
  p:
    count: 3
    columns:
      id: {sequence: {}, key: true}
  c:
    count: 4
    columns:
      p_id: {ref: p.id, unique: true}
)");
    const std::string kinds = Write("kinds.yaml", EveryKind);
    const std::string out = Path("out");
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string message;
    } cases[] = {
        {{"--schema", small, "--output", "csv", "-o", out},
         2,
         "c.p_id (unique: true) can take at most 3 different values, fewer than the table's 4 "
         "rows"},
        {{"--schema", Write("bad.yaml", "tables:\n  t:\n    count: 0\n"), "--output", "csv", "-o",
          out},
         2,
         "bad.yaml:3:12: count must be a whole number from 1 to"},
        {{"--schema", Path("missing.yaml"), "--output", "csv", "-o", out},
         1,
         "cannot read the schema"},
        {{"--schema", kinds, "--output", "csv"}, 2, "name their folder with -o DIR"},
        {{"--schema", kinds}, 2, "--schema writes --output csv, json or jsonl"},
        {{"--schema", kinds, "--output", "sql", "--shard", "1/2"},
         2,
         "use it with --output csv, json or jsonl"},
        {{"--schema", kinds, "--output", "csv", "-o", out, "--count", "5"},
         2,
         "--count changes nothing with --schema"},
        {{"--schema", kinds, "--output", "csv", "-o", out, "--dialect", "mysql"},
         2,
         "--dialect changes nothing with --output csv"},
        {{"--schema", kinds, "--output", "csv", "-o", out, "--count-scale", "0"},
         2,
         "--count-scale \"0\" is not a number above 0"},
        {{"--count-scale", "2"}, 2, "--count-scale multiplies the counts of a --schema file"},
    };
    for (const auto& [arguments, status, message] : cases) {
        SCOPED_TRACE(message);
        const GenerateRun run = Run(arguments);
        EXPECT_EQ(run.status, status);
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
        EXPECT_FALSE(QDir(QString::fromStdString(out)).exists());
    }
}

TEST_F(SchemaTest, AFileTooLargeIsRefusedUnread) {
    const std::string huge = Path("huge.yaml");
    QFile file(QString::fromStdString(huge));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(100 * 1024 * 1024));
    file.close();
    const GenerateRun run = Run({"--schema", huge, "--output", "sql"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("larger than 1 MiB"), std::string::npos) << run.err;
}

} // namespace
