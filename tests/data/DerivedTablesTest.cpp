#include "DatabaseRows.h"
#include "identity/PhoneNumbers.h"
#include "identity/Transliteration.h"

#include <QMap>
#include <gtest/gtest.h>
#include <string>

using tavrinel::TAsciiTransliterator;
using tavrinel::ToE164;
using tavrinel::testing::BundledDatabase;
using tavrinel::testing::ForEachRow;

namespace {

// tavrinel-generate takes these values instead of computing them: each must
// be what it would compute.
TEST(DerivedTablesTest, EveryRomanisedNameIsWhatIcuGives) {
    const TAsciiTransliterator transliterator;
    int checked = 0;
    ForEachRow(BundledDatabase, "SELECT Name, Ascii FROM RRomanised", [&](const QStringList& row) {
        EXPECT_EQ(row[1].toStdString(), transliterator.ToAsciiWord(row[0])) << row[0].toStdString();
        ++checked;
    });
    EXPECT_GT(checked, 0);
    ForEachRow(
        BundledDatabase,
        "SELECT Name FROM (SELECT GivenName AS Name FROM RNames UNION "
        "SELECT Surname FROM RNames) WHERE Name NOT IN (SELECT Name FROM RRomanised)",
        [](const QStringList& row) { ADD_FAILURE() << "not romanised: " << row[0].toStdString(); });
}

TEST(DerivedTablesTest, EveryTelephoneInE164IsWhatLibphonenumberGives) {
    int checked = 0;
    ForEachRow(
        BundledDatabase,
        "SELECT t.Telephone, ifnull(c.IsoCode, ''), t.E164 FROM RTelephone t "
        "LEFT JOIN RCountry c ON c.Country = t.Country",
        [&](const QStringList& row) {
            EXPECT_EQ(row[2].toStdString(), ToE164(row[0].toStdString(), row[1].toStdString()))
                << row[0].toStdString() << " in " << row[1].toStdString();
            ++checked;
        });
    EXPECT_GT(checked, 0);
    ForEachRow(
        BundledDatabase,
        "SELECT a.Country, a.Telephone FROM RAddress a LEFT JOIN RTelephone t "
        "ON t.Country = a.Country AND t.Telephone = a.Telephone WHERE t.E164 IS NULL",
        [](const QStringList& row) { ADD_FAILURE() << "no E.164 for " << row[1].toStdString(); });
}

// Spelled out, the stretches list every row once, in rowid order, under its
// own key.
void ExpectRunsSpellOutTable(const char* rows, const char* runs) {
    QStringList fromRows;
    ForEachRow(BundledDatabase, rows, [&](const QStringList& row) { fromRows << row.join('|'); });
    QStringList fromRuns;
    ForEachRow(BundledDatabase, runs, [&](const QStringList& run) {
        const qlonglong first = run[run.size() - 2].toLongLong();
        const qlonglong count = run.back().toLongLong();
        const QStringList key = run.mid(0, run.size() - 2);
        for (qlonglong rowId = first; rowId < first + count; ++rowId)
            fromRuns << (QStringList{QString::number(rowId)} + key).join('|');
    });
    EXPECT_FALSE(fromRows.isEmpty());
    EXPECT_EQ(fromRuns, fromRows);
}

TEST(DerivedTablesTest, RowStretchesSpellOutTheirTables) {
    ExpectRunsSpellOutTable("SELECT rowid, NAME_SET, GENDER FROM RNames ORDER BY rowid",
                            "SELECT NAME_SET, GENDER, FirstRowId, Rows FROM RNameRuns "
                            "ORDER BY FirstRowId");
    ExpectRunsSpellOutTable("SELECT rowid, Country FROM RAddress ORDER BY rowid",
                            "SELECT Country, FirstRowId, Rows FROM RAddressRuns "
                            "ORDER BY FirstRowId");
}

} // namespace
