#include "databuild/DatabaseWriter.h"
#include "databuild/SourceError.h"

#include <QCoreApplication>
#include <QTextStream>

// Builds the names database from its sources:
//   tavrinel-dbbuild <data directory> <output file>
int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    QTextStream err(stderr);
    if (arguments.size() != 3) {
        err << "usage: tavrinel-dbbuild <data directory> <output file>" << Qt::endl;
        return 2;
    }
    try {
        using namespace tavrinel::databuild;
        const DatabaseContent content = GenerateContent(arguments[1]);
        WriteDatabase(arguments[2], content);
        QTextStream(stdout) << arguments[2] << ": " << content.names.size() << " names, "
                            << content.addresses.size() << " addresses" << Qt::endl;
    } catch (const std::exception& error) {
        err << QString::fromUtf8(error.what()) << Qt::endl;
        return 1;
    }
    return 0;
}
