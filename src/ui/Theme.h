#pragma once

#include <QIcon>
#include <QString>
#include <optional>

namespace tavrinel {

// The look the program is drawn in, carried in its resources.
inline const QString ApplicationStyleName = QStringLiteral("Sapphire Kamri.Hue.FFFFFFE2");

// The style sheet of the style `name`, if the resources carry one.
std::optional<QString> FindStyle(const QString& name);

// Applies the style `name` to the whole application. When there is no such
// style, says so in a modal "Error" dialog and leaves the default look.
bool ApplyStyle(const QString& name);

// Makes "Tahoma" available where the system lacks it but a metric-compatible
// copy is installed.
void RegisterFallbackFonts();

// The application icon with all its image sizes.
QIcon MainIcon();

} // namespace tavrinel
