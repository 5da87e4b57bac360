/*
 * Sends error messages to a modal critical message box. The application object installs
 * ShowException as the error reporter when it is built and puts the previous reporter back when it
 * is destroyed. Any std::exception that escapes event delivery is shown there too, and notify then
 * returns false.
 */
#include "Application.h"

#include <QMessageBox>
#include <exception>

namespace tavrinel {

QString ErrorBoxText(const QString& message) {
    // Only the last code unit is compared with the full stop: "disk full" becomes "disk full.",
    // "Done." and "Stop!" stay as they are because '.' is not above itself and '!' is below it,
    // and "why?" becomes "why?.".
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + QLatin1Char('.');
    return message;
}

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv), previousReporter_(SetErrorReporter(&TApplication::ShowException)) {}

TApplication::~TApplication() {
    SetErrorReporter(std::move(previousReporter_));
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowException(QString::fromUtf8(error.what()));
    }
    return false;
}

void TApplication::ShowException(const QString& message) {
    QMessageBox box(QMessageBox::Critical, applicationDisplayName(), ErrorBoxText(message),
                    QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.exec();
}

} // namespace tavrinel
