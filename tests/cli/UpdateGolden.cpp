// Writes the golden outputs anew from the runs of GoldenRuns.h, through the
// same in-process runner the golden test compares with. Run it through the
// build target update-golden, and only in a release that changes the output
// on purpose and says so in the changelog.

#include "GenerateRun.h"
#include "GoldenRuns.h"

#include <QDir>
#include <QSaveFile>
#include <cstdio>

using namespace tavrinel::testing;

namespace {

bool WriteFile(const QString& path, const std::string& bytes) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
               static_cast<qint64>(bytes.size()) &&
           file.commit();
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: update_golden GOLDEN_DIR DATABASE\n");
        return 2;
    }
    const QDir golden(QString::fromLocal8Bit(argv[1]));
    const std::string database = argv[2];

    // Every run first, so that a failing one leaves all the files as they were.
    std::vector<std::string> outputs;
    for (const TGoldenRun& run : GoldenRuns) {
        GenerateRun output = Generate(OnGoldenDatabase(run.arguments, database));
        if (output.status != 0) {
            std::fprintf(stderr, "%s: %s", run.file, output.err.c_str());
            return 1;
        }
        outputs.push_back(std::move(output.out));
    }
    for (std::size_t i = 0; i < GoldenRuns.size(); ++i) {
        const QString path = golden.filePath(QString::fromLatin1(GoldenRuns[i].file));
        if (!WriteFile(path, outputs[i])) {
            std::fprintf(stderr, "%s: cannot be written\n", qPrintable(path));
            return 1;
        }
        std::printf("wrote %s\n", qPrintable(path));
    }

    const std::string version = Generate(OnGoldenDatabase({"--version"}, database)).out;
    if (version.find(GoldenDatabaseVersion) == std::string::npos)
        std::printf("The outputs are now pinned on another database:\n%sSet GoldenDatabaseVersion "
                    "in tests/cli/GoldenRuns.h to match.\n",
                    version.c_str());
    return 0;
}
