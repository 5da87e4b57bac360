/*
 * Gathers the program's look. Style sheets are read as UTF-8 text from the resources and applied
 * to the whole application, with a modal error box when a style is missing. Fallback font files
 * are registered when the family is absent. The icon's engine picks, reads and scales one resource
 * image for each request.
 */
#include "Theme.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QIconEngine>
#include <QImageReader>
#include <QMessageBox>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <array>

namespace tavrinel {

namespace {

// Sides of the resource images in ascending order. BestSide depends on this order to find the
// smallest one that covers a request.
constexpr std::array MainIconSides = {16, 24, 32, 48, 64, 72, 96, 128, 256};

// The application icon, read from the resources only when an image is asked
// for and kept by no one afterwards. Qt's own engine decodes every image as
// soon as a file is added, and its format guess loads every image plugin.
class TMainIconEngine : public QIconEngine {
public:
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        // Never reports more than was asked. For 40×20, BestSide gives 48, and the result is
        // min(48, 40, 20), so 20×20.
        const int side = std::min({BestSide(size), size.width(), size.height()});
        return QSize(side, side);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        if (size.isEmpty())
            return {};
        // A 40×40 request reads the 48 image and scales it down to 40×40. A 300×300 request reads
        // the 256 image, and because actualSize is also 256, no scaling is done.
        QImage image = ReadImage(BestSide(size));
        const QSize wanted = actualSize(size, mode, state);
        if (image.size() != wanted)
            image = image.scaled(wanted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPixmap pixmap = QPixmap::fromImage(std::move(image));
        // Disabled, active and selected modes get the style's generated variant of the normal
        // pixmap, drawn with the application palette.
        if (mode == QIcon::Normal || pixmap.isNull())
            return pixmap;
        QStyleOption option;
        option.palette = QGuiApplication::palette();
        return QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const QPixmap image = pixmap(rect.size(), mode, state);
        QRect target(QPoint(), image.size());
        // The pixmap is square and can be smaller than a rectangle that is not square, so it is
        // centred inside it.
        target.moveCenter(rect.center());
        painter->drawPixmap(target, image);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const int side : MainIconSides)
            sizes.append(QSize(side, side));
        return sizes;
    }

    QString key() const override { return QStringLiteral("TMainIconEngine"); }
    QIconEngine* clone() const override { return new TMainIconEngine; }

private:
    // The smallest image that covers `size`, or the largest there is.
    static int BestSide(const QSize& size) {
        const int wanted = std::max(size.width(), size.height());
        const auto covering = std::find_if(MainIconSides.begin(), MainIconSides.end(),
                                           [wanted](int side) { return side >= wanted; });
        return covering != MainIconSides.end() ? *covering : MainIconSides.back();
    }

    static QImage ReadImage(int side) {
        // A side with no resource file reads as a null image. The image stays null through scaling
        // and is returned as a null pixmap.
        QImageReader reader(QStringLiteral(":/icon/MAINICON-%1.png").arg(side), "png");
        reader.setAutoDetectImageFormat(false);
        return reader.read();
    }
};

} // namespace

std::optional<QString> FindStyle(const QString& name) {
    QFile file(QStringLiteral(":/styles/") + name);
    // An empty name, or a name with no readable resource, gives no sheet.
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
    // exec blocks until the user closes the box, so ApplyStyle returns false only after that.
    box.exec();
    return false;
}

void RegisterFallbackFonts() {
    // When the family is already present nothing is registered; otherwise each listed file that
    // exists is added, and missing files are skipped.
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
    return QIcon(new TMainIconEngine); // the icon owns its engine
}

} // namespace tavrinel
