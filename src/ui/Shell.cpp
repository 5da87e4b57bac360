/*
 * Keeps one replaceable opener in a function-local static, defaulting to
 * QDesktopServices::openUrl. ShellOpen wraps the text in a QUrl and passes it on; SetShellOpener
 * swaps the opener.
 */
#include "Shell.h"

#include <QDesktopServices>

namespace tavrinel {

namespace {

void SystemOpen(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

TShellOpener& CurrentOpener() {
    static TShellOpener opener = SystemOpen;
    return opener;
}

} // namespace

void ShellOpen(const QString& target) {
    CurrentOpener()(QUrl(target));
}

TShellOpener SetShellOpener(TShellOpener opener) {
    TShellOpener previous = std::move(CurrentOpener());
    CurrentOpener() = opener ? std::move(opener) : TShellOpener(SystemOpen);
    return previous;
}

} // namespace tavrinel
