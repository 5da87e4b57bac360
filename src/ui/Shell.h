#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace tavrinel {

// Hands an address to the operating system to open, like a double click in
// the file manager. Tests replace the opener; the result is never examined.
using TShellOpener = std::function<void(const QUrl&)>;

void ShellOpen(const QString& target);
// Installs `opener` (an empty one restores the system's) and returns the old.
TShellOpener SetShellOpener(TShellOpener opener);

} // namespace tavrinel
