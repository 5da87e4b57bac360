#pragma once

#include "ui/ErrorReporting.h"

#include <QApplication>
#include <QString>

namespace tavrinel {

// The text the error box shows for `message`: a full stop is appended when the
// message is not empty and its last character's code is above the full stop's.
QString ErrorBoxText(const QString& message);

// The application object. An exception that leaves any event handler ends up
// in its error box; the program then carries on. While it lives, the window's
// reported errors go to that box too.
class TApplication : public QApplication {
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    // The last resort, for exceptions that reach the event loop.
    bool notify(QObject* receiver, QEvent* event) override;

    // Shows `message` in the application's error box.
    static void ShowException(const QString& message);

private:
    TErrorReporter previousReporter_;
};

} // namespace tavrinel
