/*
 * Drives tavrinel-generate with --schema YAML files written into a temporary directory, then
 * checks what comes out. The fixture writes schemas, runs the binary against the bundled database,
 * and reads each table's JSON Lines output into records; ById indexes these by id so references
 * can be followed back to their parent rows. The tests check ranges, references and date order
 * table by table, and that shards join into the whole output and the seed fixes every byte. They
 * also check that SQLite output keeps foreign keys, and that each bad schema or option is refused
 * with exit status 2 (1 for an unreadable file), a located message, and no output folder.
 */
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

// Appended as --database to every run by Run.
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
      city:   {field: city}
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

// Each test gets its own temporary directory in dir_, removed with the fixture, so names such as
// kinds.yaml and out can repeat across tests.
class SchemaTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& text) {
        // If the file cannot be opened, Write fails the test without stopping and returns the path
        // anyway.
        const QString path = dir_.filePath(QString::fromStdString(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), static_cast<qint64>(text.size()));
        return path.toStdString();
    }
    // Path only names a file in the directory and creates nothing, which lets the refusal tests
    // see that out never appears.
    std::string Path(const std::string& name) const {
        return dir_.filePath(QString::fromStdString(name)).toStdString();
    }
    static std::string Read(const std::string& path) {
        QFile file(QString::fromStdString(path));
        // A missing or unreadable file reads as empty text, so a missing shard table shows as a
        // byte mismatch rather than an error.
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }
    static GenerateRun Run(std::vector<std::string> arguments) {
        // --database goes after the caller's arguments.
        arguments.insert(arguments.end(), {"--database", BundledDatabase});
        return Generate(arguments);
    }
    // Each table of the run as JSON Lines.
    std::map<std::string, QJsonArray> Tables(const std::string& schema,
                                             std::vector<std::string> more = {}) {
        // Every call writes into the same jsonl folder. The map is keyed by base name, so
        // customers.jsonl becomes customers.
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
        // sequence start 10 step 5: row 0 has 10, row 2 has 20, row 299 has 1505.
        EXPECT_EQ(row.value("id").toInteger(), 10 + 5 * i);
        EXPECT_TRUE(emails.insert(Text(row.value("email"))).second);
        const QDate born = QDate::fromString(row.value("born").toString(), Qt::ISODate);
        // Ages 30 to 40 on as_of 2026-12-15 put births between 1985 and 1996: a 40-year-old may be
        // born as early as 1985-12-16, a 30-year-old as late as 1996-12-15.
        EXPECT_TRUE(born.isValid() && born.year() >= 1985 && born.year() <= 1996);
        const QDate since = QDate::fromString(row.value("since").toString(), Qt::ISODate);
        EXPECT_TRUE(since >= QDate(2020, 1, 1) && since <= QDate(2020, 1, 31));
        gold += row.value("tier") == "gold";
        nulls += row.value("note").isNull();
        EXPECT_TRUE(code.match(row.value("code").toString()).hasMatch());
        // The {sequence:05} in the pattern counts rows from 1, apart from the id column's start
        // and step: row 0 gives C-00001.
        EXPECT_EQ(row.value("code").toString().mid(2, 5).toInt(), i + 1);
        // score must be a JSON number, not a string holding digits.
        EXPECT_TRUE(row.value("score").isDouble());
        EXPECT_LE(std::abs(row.value("score").toInt()), 5);
    }
    // gold weighs 1 of 1 + 3, so about 300 / 4 = 75 rows are gold; note is null half the time, so
    // about 150 of 300 rows have no note.
    EXPECT_NEAR(gold, 75, 30);
    EXPECT_NEAR(nulls, 150, 40);
    for (const QJsonValue& value : tables["accounts"]) {
        const QJsonObject row = value.toObject();
        EXPECT_TRUE(uuid.match(row.value("id").toString()).hasMatch());
        EXPECT_TRUE(uuids.insert(Text(row.value("id"))).second);
        const std::string customer = std::to_string(row.value("customer").toInteger());
        // ASSERT stops on a dangling ref, because at() on the next line needs the key to exist.
        ASSERT_EQ(customers.count(customer), 1u) << customer;
        const QJsonObject parent = customers.at(customer);
        // same_as ties holder to the row that customer picked, and person ties who to that row's
        // person, so both equal the parent's name.
        EXPECT_EQ(row.value("holder"), parent.value("name"));
        EXPECT_EQ(row.value("who"), parent.value("name"));
        const QDate since = QDate::fromString(parent.value("since").toString(), Qt::ISODate);
        const QDate opened = QDate::fromString(row.value("opened").toString(), Qt::ISODate);
        EXPECT_GE(opened, since);
        // opened lies within 10 days after the since of that same customer, because same_as makes
        // the date follow the picked row.
        EXPECT_LE(opened, since.addDays(10));
        const QDateTime stamp = QDateTime::fromString(row.value("stamp").toString(),
                                                      QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        EXPECT_TRUE(stamp.isValid()) << Text(row.value("stamp"));
        EXPECT_GE(stamp.date(), opened);
        EXPECT_LE(stamp.date(), opened.addDays(1));
        const double balance = row.value("balance").toDouble();
        EXPECT_TRUE(balance >= 0 && balance <= 1000);
        // 900 distinct ranks drawn from 1..900, with both 1 and 900 present below, means unique
        // used every value exactly once.
        EXPECT_TRUE(ranks.insert(row.value("rank").toInt()).second);
    }
    EXPECT_EQ(*ranks.begin(), 1);
    EXPECT_EQ(*ranks.rbegin(), 900);
    for (const QJsonValue& value : tables["moves"]) {
        const QJsonObject row = value.toObject();
        const std::string account = Text(row.value("account"));
        ASSERT_EQ(accounts.count(account), 1u);
        // owner follows account's row, so it equals the customer of the account that the move
        // names.
        EXPECT_EQ(row.value("owner"), accounts.at(account).value("customer"));
        EXPECT_LE(std::abs(row.value("amount").toDouble()), 100);
    }
}

TEST_F(SchemaTest, ShardsPutTogetherAreEachTableByteForByte) {
    const std::string schema = Write("kinds.yaml", EveryKind);
    // For each format, parts 1/3 to 3/3 joined in order must equal the unsharded file byte for
    // byte, so anything written once per table, such as a CSV header, comes out in exactly one
    // part.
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
    // The schema's own seed is 5, so rerunning it or passing --seed 5 gives equal tables; --seed 6
    // must change accounts, whose ids are random UUIDs.
    EXPECT_EQ(Tables(schema), first);
    EXPECT_EQ(Tables(schema, {"--seed", "5"}), first);
    EXPECT_NE(Tables(schema, {"--seed", "6"})["accounts"], first.at("accounts"));
    // A scale of 0.1 turns 300 customers into 30 and 2000 moves into 200.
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
    // scalar returns the first column of the first row as text, or "(none)" when the statement
    // returns no row; the statement handle frees it when the lambda returns.
    const auto scalar = [&](const char* sql) {
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db.get(), sql, -1, &statement, nullptr), SQLITE_OK) << sql;
        const StatementHandle owned(statement);
        return sqlite3_step(statement) == SQLITE_ROW
                   ? std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)))
                   : std::string("(none)");
    };
    EXPECT_EQ(scalar("SELECT count(*) FROM moves"), "2000");
    // foreign_key_check lists every row whose reference dangles, so no row means every reference
    // resolves.
    EXPECT_EQ(scalar("PRAGMA foreign_key_check"), "(none)");
    // Only moves.account gets a foreign key; owner, whose target accounts.customer is no key
    // column, adds none.
    EXPECT_EQ(scalar("SELECT count(*) FROM pragma_foreign_key_list('moves')"), "1");
    EXPECT_EQ(scalar("SELECT count(*) FROM customers WHERE note IS NULL") != "0", true);
    ASSERT_EQ(sqlite3_exec(db.get(), "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_NE(sqlite3_exec(db.get(), "INSERT INTO moves VALUES (0, 'nowhere', 1, 1)", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
}

TEST_F(SchemaTest, RefusalsComeBeforeAnythingIsWritten) {
    // c.p_id is unique but has only 3 parents to pick from for 4 rows, so the run is refused
    // before any output.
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
    // Each case must leave the out folder unmade, whether the refusal comes from the schema, the
    // options or the file itself.
    for (const auto& [arguments, status, message] : cases) {
        SCOPED_TRACE(message);
        const GenerateRun run = Run(arguments);
        EXPECT_EQ(run.status, status);
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
        EXPECT_FALSE(QDir(QString::fromStdString(out)).exists());
    }
}

// Customers some accounts have none of, and cards of accounts: what takes
// its row from a NULL ref, and a person through a ref to a ref.
const char* ThroughNullsAndChains = R"(seed: 3
as_of: 2026-12-15
tables:
  customers:
    count: 60
    columns:
      id:    {sequence: {}, key: true}
      name:  {field: name}
      since: {date: {from: 2020-01-01, to: 2026-12-15}}
  accounts:
    count: 300
    columns:
      id:          {sequence: {}, key: true}
      customer_id: {ref: customers.id, null: 0.5}
      holder:      {ref: customers.name, same_as: customer_id}
      who:         {field: name, person: customer_id}
      opened:      {date: {after: customer_id.since}}
      spelt_old:   {date: {after: customers.since, within_days: 30}, same_as: customer_id}
  cards:
    count: 400
    columns:
      id:         {sequence: {}, key: true}
      account_id: {ref: accounts.id}
      customer:   {ref: accounts.customer_id, same_as: account_id}
      holder:     {field: name, person: customer}
      via_field:  {field: name, person: account_id}
)";

TEST_F(SchemaTest, WhatTakesItsRowFromANullRefIsNullAndAPersonFollowsRefsToItsRow) {
    auto tables = Tables(Write("chains.yaml", ThroughNullsAndChains));
    const auto customers = ById(tables["customers"]);
    const auto accounts = ById(tables["accounts"]);
    int nulls = 0;
    for (const QJsonValue& value : tables["accounts"]) {
        const QJsonObject row = value.toObject();
        const QStringList linked = {"holder", "who", "opened", "spelt_old"};
        // With customer_id null, every column that takes its row from it (by same_as, person, or a
        // date after customer_id.since) is null too.
        if (row.value("customer_id").isNull()) {
            ++nulls;
            for (const QString& column : linked)
                EXPECT_TRUE(row.value(column).isNull()) << column.toStdString();
            continue;
        }
        const QJsonObject customer =
            customers.at(std::to_string(row.value("customer_id").toInteger()));
        EXPECT_EQ(row.value("holder"), customer.value("name"));
        EXPECT_EQ(row.value("who"), customer.value("name"));
        // ISO dates sort as text in date order, so string comparisons check the order.
        EXPECT_GE(row.value("opened").toString(), customer.value("since").toString());
        EXPECT_LE(row.value("opened").toString(), QStringLiteral("2026-12-15"));
        EXPECT_GE(row.value("spelt_old").toString(), customer.value("since").toString());
    }
    // A null chance of 0.5 over 300 accounts gives about 150 nulls.
    EXPECT_NEAR(nulls, 150, 40);
    for (const QJsonValue& value : tables["cards"]) {
        const QJsonObject row = value.toObject();
        const QJsonObject account =
            accounts.at(std::to_string(row.value("account_id").toInteger()));
        // customer copies the account's customer_id, null included.
        EXPECT_EQ(row.value("customer"), account.value("customer_id"));
        // The customer's own person, the one the account's columns show.
        EXPECT_EQ(row.value("holder"), account.value("who"));
    }
    // NOT NULL only where no NULL can reach.
    const GenerateRun sql = Run({"--schema", Path("chains.yaml"), "--output", "sql"});
    ASSERT_EQ(sql.status, 0) << sql.err;
    // Columns a NULL ref can reach carry no NOT NULL. via_field, whose person comes straight from
    // the never-null account_id, and account_id itself carry it.
    for (const char* column : {"\"customer_id\" BIGINT,", "\"holder\" TEXT,", "\"who\" TEXT,",
                               "\"opened\" DATE,", "\"customer\" BIGINT,",
                               "\"via_field\" TEXT NOT NULL,", "\"account_id\" BIGINT NOT NULL,"})
        EXPECT_NE(sql.out.find(column), std::string::npos) << column;
}

// Dates end at as_of unless `to` says later; after the latest of several
// dates, before another, and two refs that never pick the same row.
TEST_F(SchemaTest, DatesKeepTheirOrderAndAsOfAndRefsKeepApart) {
    auto tables = Tables(Write("dates.yaml", R"(seed: 9
as_of: 2026-12-15
tables:
  accounts:
    count: 40
    columns:
      id:       {sequence: {}, key: true}
      opened:   {date: {from: 2000-01-01, to: 2026-12-15}}
      reviewed: {date: {after: opened, within_days: 100000}}
      planned:  {date: {after: opened, to: 2040-12-31}}
      applied:  {date: {before: opened, within_days: 30}}
      entered:  {date: {before: opened, from: 2010-01-01}}
      closed:   {date: {after: opened}, null: 0.5}
      checked:  {date: {after: opened, before: closed}}
  transfers:
    count: 3000
    columns:
      id:     {sequence: {}, key: true}
      payer:  {ref: accounts.id, pick: zipf}
      payee:  {ref: accounts.id, distinct_from: payer}
      booked: {timestamp: {after: [payer.opened, payee.opened], within_days: 20000}}
  late:
    count: 50
    columns:
      id:    {sequence: {}, key: true}
      start: {date: {from: 9990-01-01, to: 9999-12-31}}
      next:  {date: {after: start, within_days: 3650000, to: 9999-12-31}}
      last:  {timestamp: {after: next, within_days: 3650000, to: 9999-12-31 23:59:59}}
)"));
    // Dates chained after dates near the end of the calendar stay in it.
    for (const QJsonValue& value : tables["late"]) {
        const QJsonObject row = value.toObject();
        // Text comparison orders ISO dates and timestamps as the calendar does.
        EXPECT_GE(row.value("next").toString(), row.value("start").toString());
        EXPECT_GE(row.value("last").toString(), row.value("next").toString());
        // yyyy-MM-dd HH:mm:ss is 19 characters; a five-digit year would make 20.
        EXPECT_EQ(row.value("last").toString().size(), 19) << "a year of four digits";
        EXPECT_LE(row.value("last").toString(), QStringLiteral("9999-12-31 23:59:59"));
    }
    const auto accounts = ById(tables["accounts"]);
    bool later = false;
    for (const auto& [id, row] : accounts) {
        const QString opened = row.value("opened").toString();
        EXPECT_GE(row.value("reviewed").toString(), opened);
        // within_days 100000 reaches far past as_of, yet reviewed still ends at 2026-12-15.
        EXPECT_LE(row.value("reviewed").toString(), QStringLiteral("2026-12-15"));
        EXPECT_GE(row.value("planned").toString(), opened);
        EXPECT_LE(row.value("planned").toString(), QStringLiteral("2040-12-31"));
        // Only planned, whose to lies after as_of, may pass it.
        later = later || row.value("planned").toString() > QStringLiteral("2026-12-15");
        EXPECT_LE(row.value("applied").toString(), opened);
        EXPECT_GE(row.value("applied").toString(),
                  QDate::fromString(opened, Qt::ISODate).addDays(-30).toString(Qt::ISODate));
        // Where opened comes before from, entered is opened itself.
        EXPECT_LE(row.value("entered").toString(), opened);
        EXPECT_GE(row.value("entered").toString(), std::min(opened, QStringLiteral("2010-01-01")));
        const QJsonValue closed = row.value("closed");
        if (!closed.isNull()) {
            EXPECT_GE(closed.toString(), opened);
            // checked lies between opened and closed; when closed is null, only opened and as_of
            // bound it.
            EXPECT_LE(row.value("checked").toString(), closed.toString());
        }
        EXPECT_GE(row.value("checked").toString(), opened);
        EXPECT_LE(row.value("checked").toString(), QStringLiteral("2026-12-15"));
    }
    EXPECT_TRUE(later) << "to: 2040-12-31 lets dates pass as_of";
    for (const QJsonValue& value : tables["transfers"]) {
        const QJsonObject row = value.toObject();
        const std::string payer = std::to_string(row.value("payer").toInteger());
        const std::string payee = std::to_string(row.value("payee").toInteger());
        // distinct_from keeps payee off the payer's row.
        EXPECT_NE(payer, payee);
        const QString booked = row.value("booked").toString();
        // booked follows the later of the two openings, so it is at or after both.
        EXPECT_GE(booked, accounts.at(payer).value("opened").toString());
        EXPECT_GE(booked, accounts.at(payee).value("opened").toString());
        // Only the date part is compared with as_of, since booked also carries a time.
        EXPECT_LE(booked.left(10), QStringLiteral("2026-12-15"));
    }
}

// A table of one column, on line 5 of its file.
std::string OneColumn(const std::string& column, const std::string& count = "3") {
    return "as_of: 2026-12-15\ntables:\n  t:\n    count: " + count + "\n    columns:\n      " +
           column + "\n";
}

// Two tables, the child's columns from line 9 on.
std::string ParentAndChild(const std::string& columns, const std::string& parents = "3") {
    return "as_of: 2026-12-15\ntables:\n  p:\n    count: " + parents +
           "\n    columns:\n      id: {sequence: {}, key: true}\n  c:\n    count: 5\n    "
           "columns:\n" +
           columns;
}

// Dates after two dates of the row before, through two refs each: 2^n
// paths down to the first table.
std::string DatesThroughManyPaths(int tables) {
    // t0 has two dates. Each later table's d follows a.d and b.d, both refs into the table before,
    // so the ways back to t0 double per table: 24 tables give 2^23 = 8,388,608, past the limit of
    // 1,000,000.
    std::string text = "as_of: 2026-12-15\ntables:\n  t0:\n    count: 2\n    columns:\n"
                       "      id: {sequence: {}, key: true}\n"
                       "      d: {date: {from: 2000-01-01, to: 2000-12-31}}\n";
    for (int i = 1; i < tables; ++i) {
        const std::string before = "t" + std::to_string(i - 1);
        text += "  t" + std::to_string(i) + ":\n    count: 2\n    columns:\n" +
                "      id: {sequence: {}, key: true}\n      a: {ref: " + before + ".id}\n" +
                "      b: {ref: " + before + ".id}\n      d: {date: {after: [a.d, b.d]}}\n";
    }
    return text;
}

// Every refusal of a schema is its one line with the file, line and column,
// exit status 2, and nothing written.
TEST_F(SchemaTest, EachFaultOfASchemaIsRefusedAtItsPlaceAndNothingIsWritten) {
    // A 308-digit weight fits in a double, which ends near 1.8e308, but the sum of two of them,
    // about 2e308, does not.
    const std::string weight(308, '9');
    // Each case is schema text, the message the run must print, and any options beyond the default
    // csv output into out.
    const struct {
        std::string text;
        std::string message;
        std::vector<std::string> options = {};
    } cases[] = {
        {OneColumn("x: {choice: [a, b, a], unique: true}"),
         "s.yaml:6:38: unique: true takes distinct choices, but \"a\" is given twice"},
        {OneColumn("x: {choice: {a: 1, b: 1, \"a\": 5}}"),
         "s.yaml:6:32: the key \"a\" is given twice in this mapping"},
        {"tables:\n  T:\n    count: 1\n    columns:\n      id: {uuid: {}}\n"
         "  t:\n    count: 1\n    columns:\n      id: {uuid: {}}\n",
         "s.yaml:6:3: the tables T and t differ only in letter case"},
        {OneColumn("Name: {uuid: {}}\n      name: {uuid: {}}"),
         "s.yaml:7:7: the columns Name and name differ only in letter case"},
        {OneColumn("xmin: {uuid: {}}"),
         "s.yaml:6:7: the column name xmin is a system column of every PostgreSQL table"},
        {OneColumn("x: {choice: [caf\xc3\xa9, caf\xe9]}"),
         "s.yaml:6:30: the file is not UTF-8 from here on"},
        {OneColumn("x: {choice: {a: " + weight + ", b: " + weight + "}}"),
         "s.yaml:6:19: the weights add up to more than a double can hold"},
        {"tables:\n  t:\n    columns:\n      id: {uuid: {}}\n",
         "s.yaml:2:3: table t has no count: add \"count:\" with its rows"},
        {"tables: " + std::string(80, '[') + std::string(80, ']') + "\n",
         "s.yaml:1:72: the file nests deeper than 64 levels"},
        {OneColumn("id: {sequence: {}}", "9223372036854775807"),
         "s.yaml:4:12: count must be a whole number from 1 to 4600000000000000000"},
        {OneColumn("id: {sequence: {}}", "3000000000000000000"),
         "s.yaml:4:12: count 3000000000000000000 times the count scale 2 is 6e+18 rows, more "
         "than 4600000000000000000",
         {"--count-scale", "2"}},
        {OneColumn("id: {sequnce: {}}"),
         "s.yaml:6:12: unknown key \"sequnce\"; did you mean sequence?"},
        {OneColumn("x: {choice: [a, b], unique: true}"),
         "s.yaml:6:35: t.x (unique: true) can take at most 2 different values, fewer than the "
         "table's 3 rows"},
        {OneColumn("x: {choice: [\"a\\0b\"]}"),
         "s.yaml:6:20: the value \"a\\0...\" holds a NUL character, which no SQL output can "
         "write"},
        {"tables:\n  t:\n\tcount: 1\n",
         "s.yaml:3:1: a tab indents this line; YAML indents with spaces only"},
        {"tables:\n  \"\x1b]0;owned\x07\":\n    count: 1\n",
         "s.yaml:2:3: the table name \"\\x1b]0;owned\\x07\" must be letters"},
        {OneColumn("x: {choice: [a], null: 0x0.8p0}"),
         "s.yaml:6:30: null must be a number from 0 to 1, written plainly"},
        {OneColumn("x: {choice: [a], null: \" 0.5\"}"),
         "s.yaml:6:30: null must be a number from 0 to 1, written plainly"},
        {OneColumn("x: {choice: {a: 1e3}}"), "s.yaml:6:23: a weight must be a number"},
        {OneColumn("x: {date: {before: y, within_days: 3650000}}\n"
                   "      y: {date: {from: 0005-01-01, to: 0005-12-31}}"),
         "s.yaml:6:7: t.x can fall before the year 1"},
        {ParentAndChild("      a: {ref: p.id}\n      b: {ref: p.id, distinct_from: a}\n", "1"),
         "s.yaml:11:37: distinct_from needs at least 2 rows in p, which has 1"},
        {ParentAndChild(
             "      a: {ref: p.id}\n      b: {ref: p.id, same_as: a, distinct_from: a}\n"),
         "s.yaml:11:49: distinct_from keeps apart two refs that pick their own parent rows"},
        {ParentAndChild("      a: {ref: p.id}\n      d: {date: {after: a.nope}}\n"),
         "s.yaml:11:25: after names a.nope, a column p does not have"},
        {DatesThroughManyPaths(24), ".d: a value takes more than 1000000 other values to make"},
        {OneColumn("k: {choice: [\"" + std::string(769, 'k') + "\"], key: true, unique: true}",
                   "1"),
         "s.yaml:6:7: t.k holds up to 769 characters, but MySQL indexes at most 768 of a "
         "primary key",
         {"--output", "sql", "--dialect", "mysql"}},
        {OneColumn("k: {choice: [x, \"x \"], unique: true}", "2"),
         "s.yaml:6:7: t.k has values that differ only in trailing spaces, which SQL Server "
         "takes for one value in a unique column",
         {"--output", "sql", "--dialect", "sqlserver"}},
    };
    const std::string out = Path("out");
    for (const auto& [text, message, options] : cases) {
        SCOPED_TRACE(message);
        std::vector<std::string> arguments = {"--schema", Write("s.yaml", text)};
        // Options that start with --output choose their own output, so the default csv into out is
        // left off; others, such as --count-scale, add to it.
        if (options.empty() || options.front() != "--output")
            arguments.insert(arguments.end(), {"--output", "csv", "-o", out});
        arguments.insert(arguments.end(), options.begin(), options.end());
        const GenerateRun run = Run(arguments);
        // Worked limits from the cases: 3e18 rows times a scale of 2 is 6e18, above 4.6e18, and y
        // in year 5 with x up to 3,650,000 days (about 9,993 years) before it reaches below year
        // 1.
        EXPECT_EQ(run.status, 2);
        // No message may carry a raw escape byte, even when the schema puts control bytes in a
        // name; those must be shown escaped.
        EXPECT_EQ(run.err.find('\x1b'), std::string::npos);
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
        // Nothing reaches standard output, and the out folder is never made.
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(QDir(QString::fromStdString(out)).exists());
    }
    // A hexadecimal --count-scale is refused even though it names a number above 0.
    const GenerateRun hexadecimal = Run({"--schema", Write("s.yaml", OneColumn("id: {uuid: {}}")),
                                         "--output", "sql", "--count-scale", "0x10"});
    EXPECT_EQ(hexadecimal.status, 2);
    EXPECT_NE(hexadecimal.err.find("--count-scale \"0x10\" is not a number above 0"),
              std::string::npos)
        << hexadecimal.err;
}

TEST_F(SchemaTest, AFileTooLargeIsRefusedUnread) {
    const std::string huge = Path("huge.yaml");
    QFile file(QString::fromStdString(huge));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // resize makes a 100 MiB file without writing its contents; the run must refuse it by its size
    // and name the 1 MiB limit.
    ASSERT_TRUE(file.resize(100 * 1024 * 1024));
    file.close();
    const GenerateRun run = Run({"--schema", huge, "--output", "sql"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("larger than 1 MiB"), std::string::npos) << run.err;
}

} // namespace
