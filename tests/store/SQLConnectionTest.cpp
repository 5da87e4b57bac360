/*
 * Tests TSQLConnection and the TDataSet its Execute returns against SQLite files named
 * Tavrinel.sqlite in a temporary working directory. A connection opens on Open or on the first
 * Execute, resolving the file against the working directory at that moment, and never creates the
 * file. Query errors carry SQLite's message unchanged and leave the connection open. A damaged
 * file closes it, so that a repaired file is read afresh. A TDataSet reads every value as text,
 * finds columns without regard to case, starts at the first row and steps on with Next.
 */
#include "store/SQLConnection.h"

#include "store/Errors.h"
#include "support/ErrorOf.h"
#include "support/Fixtures.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace tavrinel;
using namespace tavrinel::testing;

namespace {

class SQLConnectionTest : public ::testing::Test {
protected:
    // Declared first, so it is built before the connection and outlives it.
    TemporaryWorkingDirectory workingDirectory;
    TSQLConnection connection;
};

TEST_F(SQLConnectionTest, MissingFileFailsWithSQLiteMessageAndCreatesNothing) {
    // Opening a missing file fails and creates no file.
    EXPECT_EQ(ErrorOf<EDatabaseError>([&] { connection.Open(); }), "unable to open database file");
    EXPECT_FALSE(connection.Connected());
    EXPECT_FALSE(QFileInfo::exists(workingDirectory.filePath("Tavrinel.sqlite")));

    // A later attempt tries again and succeeds once the file is there.
    CreateNamesDatabase(NamesSchema);
    // The same object opens once the failed attempt is behind it.
    connection.Open();
    EXPECT_TRUE(connection.Connected());
}

TEST_F(SQLConnectionTest, OpensRelativeToTheWorkingDirectoryAtTheMomentOfOpening) {
    CreateNamesDatabase(NamesSchema);
    TemporaryWorkingDirectory elsewhere; // the file now lies in the previous directory only
    // The file name is resolved at Open, not when the connection was built.
    EXPECT_EQ(ErrorOf<EDatabaseError>([&] { connection.Open(); }), "unable to open database file");
}

TEST_F(SQLConnectionTest, ExecuteOpensAClosedConnection) {
    CreateNamesDatabase(std::string(NamesSchema) +
                        "INSERT INTO RNames VALUES('Danish','male','Jens','P','Hansen');");
    ASSERT_FALSE(connection.Connected());
    // Execute on a closed connection opens it first.
    const TDataSet row = connection.Execute("SELECT * FROM RNames");
    EXPECT_TRUE(connection.Connected());
    EXPECT_EQ(row.FieldByName("Surname").AsString(), "Hansen");
}

TEST_F(SQLConnectionTest, FileThatIsNoDatabaseFailsAtTheFirstQuery) {
    QFile file(workingDirectory.filePath("Tavrinel.sqlite"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 4096 bytes of x: the file exists, but it is no database.
    file.write(QByteArray(4096, 'x'));
    file.close();

    // Open succeeds; the damage shows only when a query reads the file.
    connection.Open();
    EXPECT_TRUE(connection.Connected());
    EXPECT_EQ(ErrorOf<EDatabaseError>([&] { connection.Execute("SELECT * FROM RNames"); }),
              "file is not a database");
}

TEST_F(SQLConnectionTest, QueryErrorsCarrySQLiteMessageUnchanged) {
    CreateNamesDatabase(NamesSchema);
    const struct {
        const char* sql;
        const char* message;
    } cases[] = {
        {"SELECT * FROM RAddress", "no such table: RAddress"},
        {"SELECT * FROM RNames WHERE Height=1", "no such column: Height"},
        {"SELEKT 1", "near \"SELEKT\": syntax error"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorOf<EDatabaseError>([&] { connection.Execute(QString::fromUtf8(c.sql)); }),
                  c.message)
            << c.sql;
        EXPECT_TRUE(connection.Connected()) << c.sql; // only a damaged file closes it
    }
}

TEST_F(SQLConnectionTest, DamagedFileClosesTheConnectionSoThatItsRepairIsReadAfresh) {
    // Larger than the page cache, so that the damage is met in pages read
    // after it happened while page 1, which SQLite checks for changes, is
    // left intact in the first case.
    CreateLargeNamesDatabase(20000);
    const QString path = workingDirectory.filePath("Tavrinel.sqlite");
    // Over 4 MiB, that is 4194304 bytes.
    ASSERT_GT(QFileInfo(path).size(), 4 * 1024 * 1024);
    const QString count = "SELECT count(*) AS Rows FROM RNames";

    const struct {
        qint64 from;
        const char* message;
    } cases[] = {
        {4096, "database disk image is malformed"},
        {0, "file is not a database"},
    };
    // Each case reads the count and damages the file from the given offset, keeping the original
    // bytes. It then expects SQLite's message, a closed connection, and the same message again
    // once Execute reopens.
    for (const auto& c : cases) {
        EXPECT_EQ(connection.Execute(count).FieldByName("Rows").AsString(), "20000");
        // From 4096, page 1 stays intact and the damage is met later. From 0, the header itself is
        // lost.
        const QByteArray original = DamageInPlace(path, c.from);
        EXPECT_EQ(ErrorOf<EDatabaseError>([&] { connection.Execute(count); }), c.message) << c.from;
        EXPECT_FALSE(connection.Connected()) << c.from;
        EXPECT_EQ(ErrorOf<EDatabaseError>([&] { connection.Execute(count); }), c.message) << c.from;

        RestoreInPlace(path, original);
        // After the restore, Execute reopens the file and the full count comes back.
        EXPECT_EQ(connection.Execute(count).FieldByName("Rows").AsString(), "20000") << c.from;
        EXPECT_TRUE(connection.Connected()) << c.from;
    }
}

TEST_F(SQLConnectionTest, ResultStillHeldWhenTheFileTurnsOutDamagedStaysReadable) {
    CreateLargeNamesDatabase(20000);
    const QString path = workingDirectory.filePath("Tavrinel.sqlite");
    const QString count = "SELECT count(*) AS Rows FROM RNames";
    {
        const TDataSet held = connection.Execute("SELECT GivenName FROM RNames WHERE rowid = 1");
        const QByteArray original = DamageInPlace(path, 4096);
        EXPECT_EQ(ErrorOf<EDatabaseError>([&] { connection.Execute(count); }),
                  "database disk image is malformed");
        EXPECT_FALSE(connection.Connected());
        // The closed connection lets go of the file only once this result is gone.
        EXPECT_EQ(held.FieldByName("GivenName").AsString(), "Jens1");
        RestoreInPlace(path, original);
    }
    EXPECT_EQ(connection.Execute(count).FieldByName("Rows").AsString(), "20000");
}

TEST_F(SQLConnectionTest, UnknownFieldIsReportedByName) {
    CreateNamesDatabase(NamesSchema);
    const TDataSet row = connection.Execute("SELECT GivenName FROM RNames");
    // A column missing from the result throws with its name in the message.
    EXPECT_EQ(ErrorOf<EDatabaseError>([&] { row.FieldByName("Surname"); }),
              "Field 'Surname' not found");
}

TEST_F(SQLConnectionTest, NoMatchingRowReadsEveryColumnAsEmptyText) {
    CreateNamesDatabase(NamesSchema);
    const TDataSet row = connection.Execute("SELECT * FROM RNames");
    EXPECT_TRUE(row.IsEmpty());
    EXPECT_EQ(row.FieldByName("GivenName").AsString(), "");
    // Lower-case surname is found too.
    EXPECT_TRUE(row.FieldByName("surname").AsString().isEmpty());
}

TEST_F(SQLConnectionTest, ValuesReadAsTextByStorageClass) {
    CreateNamesDatabase("CREATE TABLE V(Name, Value);"
                        "INSERT INTO V VALUES"
                        "('null', NULL), ('integer', 4051), ('leading zero', 0042),"
                        "('negative', -17), ('big', 9007199254740993),"
                        "('real', 2.5), ('sum', 0.1 + 0.2), ('whole real', 1234567.0),"
                        "('tiny', 0.000125), ('text', ' Åsa Ørsted '), ('quote', 'O''Brien');");
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"null", ""},
        {"integer", "4051"},
        {"leading zero", "42"},
        {"negative", "-17"},
        {"big", "9007199254740993"},
        {"real", "2.5"},
        {"sum", "0.3"},
        {"whole real", "1234567"},
        {"tiny", "0.000125"},
        {"text", " Åsa Ørsted "},
        {"quote", "O'Brien"},
    };
    for (const auto& c : cases) {
        const TDataSet row = connection.Execute(
            QStringLiteral("SELECT Value FROM V WHERE Name='%1'").arg(QString::fromUtf8(c.name)));
        EXPECT_EQ(row.FieldByName("Value").AsString(), QString::fromUtf8(c.text)) << c.name;
    }
}

TEST_F(SQLConnectionTest, ColumnNamesMatchWithoutRegardToCaseAndTheFirstRowIsKept) {
    CreateNamesDatabase(std::string(NamesSchema) +
                        "INSERT INTO RNames VALUES('Czech','female','Eva','J','Nováková');"
                        "INSERT INTO RNames VALUES('Czech','female','Jana','K','Dvořáková');");
    // ORDER BY puts Eva first, and only that row is read.
    const TDataSet row = connection.Execute("SELECT * FROM RNames ORDER BY GivenName");
    EXPECT_EQ(row.FieldByName("SURNAME").AsString(), "Nováková");
    EXPECT_EQ(row.FieldByName("givenname").AsString(), "Eva");
}

TEST_F(SQLConnectionTest, OnlyTheFirstStatementRuns) {
    CreateNamesDatabase(std::string(NamesSchema) +
                        "INSERT INTO RNames VALUES('Welsh','male','Rhys','A','Jones');");
    // Only the SELECT runs, so the rows survive.
    const TDataSet row = connection.Execute("SELECT * FROM RNames; DELETE FROM RNames");
    EXPECT_EQ(row.FieldByName("GivenName").AsString(), "Rhys");
    EXPECT_FALSE(connection.Execute("SELECT * FROM RNames").IsEmpty());
}

TEST_F(SQLConnectionTest, NextStepsThroughEveryRowThenReadsEmpty) {
    CreateNamesDatabase(std::string(NamesSchema) +
                        "INSERT INTO RNames VALUES('Czech','female','Eva','J','Nováková');"
                        "INSERT INTO RNames VALUES('Czech','female','Jana','K','Dvořáková');");
    TDataSet rows = connection.Execute("SELECT * FROM RNames ORDER BY GivenName");
    QStringList given;
    // Starts on the first row when there is one; Next returns whether another row follows.
    for (bool more = !rows.IsEmpty(); more; more = rows.Next())
        given.append(rows.FieldByName("GivenName").AsString());
    EXPECT_EQ(given, QStringList({"Eva", "Jana"}));
    // Past the last row, the set reads as empty, fields read as empty text, and Next stays false.
    EXPECT_TRUE(rows.IsEmpty());
    EXPECT_EQ(rows.FieldByName("Surname").AsString(), "");
    EXPECT_FALSE(rows.Next());

    TDataSet none = connection.Execute("SELECT * FROM RNames WHERE GENDER='male'");
    // With no rows, Next is false at once.
    EXPECT_FALSE(none.Next());
}

TEST_F(SQLConnectionTest, ReadOnlyConnectionReadsButNeverCreatesOrWrites) {
    TSQLConnection readOnly(TSQLConnection::DefaultDatabaseName, TSQLConnection::TAccess::ReadOnly);
    // Read-only access on a missing file fails without creating one.
    EXPECT_EQ(ErrorOf<EDatabaseError>([&] { readOnly.Open(); }), "unable to open database file");
    EXPECT_FALSE(QFileInfo::exists(workingDirectory.filePath("Tavrinel.sqlite")));

    CreateNamesDatabase(std::string(NamesSchema) +
                        "INSERT INTO RNames VALUES('Welsh','male','Rhys','A','Jones');");
    EXPECT_EQ(readOnly.Execute("SELECT * FROM RNames").FieldByName("Surname").AsString(), "Jones");
    // The write is refused either at Execute or at the Next that follows; the lambda accepts
    // either.
    EXPECT_EQ(ErrorOf<EDatabaseError>([&] { readOnly.Execute("DELETE FROM RNames").Next(); }),
              "attempt to write a readonly database");
}

} // namespace
