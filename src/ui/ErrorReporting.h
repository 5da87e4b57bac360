#pragma once

#include <QString>
#include <exception>
#include <functional>

namespace tavrinel {

// Where the window's errors go. The application object installs its error box
// at start-up; until then, and after it has gone, they go to the standard
// error stream. Tests may install their own.
using TErrorReporter = std::function<void(const QString& message)>;

void ReportError(const QString& message);
// Installs `reporter` (an empty one restores the default) and returns the old.
TErrorReporter SetErrorReporter(TErrorReporter reporter);

// Runs one of the program's event handlers. Qt's own code is built without
// exception support, so an exception must not unwind through it: one that
// leaves the handler is reported right here.
template <typename Handler> void RunEventHandler(Handler&& handler) noexcept {
    try {
        handler();
    } catch (const std::exception& error) {
        ReportError(QString::fromUtf8(error.what()));
    }
}

} // namespace tavrinel
