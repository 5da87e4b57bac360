/*
 * Checks that the generator still writes the exact bytes of the files pinned in the golden
 * directory. It first checks that the bundled names database reports the version those files were
 * made on. Each run from the shared table then goes through OnGoldenDatabase, which fixes the day,
 * and its whole standard output is compared with the file of the same name.
 */
#include "GenerateRun.h"
#include "GoldenRuns.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace tavrinel::testing;

namespace {

TEST(GoldenOutputTest, TheBundledDatabaseIsTheVersionTheOutputsWerePinnedOn) {
    // Only --version runs here, so the check reads which database version the binary reports and
    // makes nothing else.
    const GenerateRun version = Generate(OnGoldenDatabase({"--version"}, TAVRINEL_DATABASE_PATH));
    EXPECT_NE(version.out.find(GoldenDatabaseVersion), std::string::npos)
        << version.out
        << "A new database version may change every output: write the golden files anew "
           "(build the target update-golden) and say so in the changelog.";
}

TEST(GoldenOutputTest, EveryFormatWritesTheBytesOfEarlierReleases) {
    const QDir golden(QStringLiteral(TAVRINEL_GOLDEN_DIR));
    for (const TGoldenRun& run : GoldenRuns) {
        SCOPED_TRACE(run.file);
        const GenerateRun output =
            Generate(OnGoldenDatabase(run.arguments, TAVRINEL_DATABASE_PATH));
        // An ASSERT returns from the whole test, so a failed run or an unreadable golden file
        // stops the loop at that run, while a byte mismatch only records a failure and the loop
        // goes on to the next run.
        ASSERT_EQ(output.status, 0) << output.err;
        QFile file(golden.filePath(QString::fromLatin1(run.file)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the golden file is missing";
        EXPECT_EQ(output.out, file.readAll().toStdString());
    }
}

} // namespace
