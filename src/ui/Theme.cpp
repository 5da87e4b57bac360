#include "Theme.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QMessageBox>

namespace tavrinel {

std::optional<QString> FindStyle(const QString& name) {
    QFile file(QStringLiteral(":/styles/") + name);
    if (name.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

bool ApplyStyle(const QString& name) {
    if (const auto sheet = FindStyle(name)) {
        qApp->setStyleSheet(*sheet);
        return true;
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"),
                    QStringLiteral("Style '%1' not found").arg(name));
    box.setObjectName(QStringLiteral("StyleNotFoundDialog"));
    box.addButton(QStringLiteral("&Close"), QMessageBox::RejectRole);
    box.exec();
    return false;
}

void RegisterFallbackFonts() {
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma"), Qt::CaseInsensitive))
        return;
    // Debian's fonts-wine ships metric-compatible Tahoma faces outside the
    // system font path.
    static const char* const candidates[] = {
        "/usr/share/wine/fonts/tahoma.ttf",
        "/usr/share/wine/fonts/tahomabd.ttf",
    };
    for (const char* path : candidates) {
        if (QFile::exists(QString::fromLatin1(path)))
            QFontDatabase::addApplicationFont(QString::fromLatin1(path));
    }
}

QIcon MainIcon() {
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 72, 96, 128, 256})
        icon.addFile(QStringLiteral(":/icon/MAINICON-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace tavrinel
