#include "generation/GenerationPass.h"
#include "generation/OutputLines.h"
#include "store/Errors.h"
#include "store/SQLConnection.h"

#include <QCoreApplication>
#include <QTextStream>

// Until the window exists: one generation pass with the default choices,
// printed to standard output.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    try {
        tavrinel::TSQLConnection connection;
        tavrinel::TStrings lines;
        tavrinel::TSelection selection;
        selection.includeInformation = true;
        tavrinel::RunGenerationPass(selection, connection, lines);
        out << lines.Lines().join(QLatin1Char('\n')) << Qt::endl;
    } catch (const tavrinel::TavrinelError& error) {
        QTextStream(stderr) << error.message() << Qt::endl;
        return 1;
    }
    return 0;
}
