/*
 * Keeps one process-wide reporter in a function-local static, set to the standard-error writer on
 * first use. ReportError calls whatever is installed, and SetErrorReporter swaps it in, putting
 * back the default for an empty reporter.
 */
#include "ErrorReporting.h"

#include <QtGlobal>

namespace tavrinel {

namespace {

void ReportToStandardError(const QString& message) {
    qCritical("%s", qUtf8Printable(message));
}

TErrorReporter& CurrentReporter() {
    static TErrorReporter reporter = ReportToStandardError;
    return reporter;
}

} // namespace

void ReportError(const QString& message) {
    CurrentReporter()(message);
}

TErrorReporter SetErrorReporter(TErrorReporter reporter) {
    TErrorReporter previous = std::move(CurrentReporter());
    CurrentReporter() = reporter ? std::move(reporter) : TErrorReporter(ReportToStandardError);
    return previous;
}

} // namespace tavrinel
