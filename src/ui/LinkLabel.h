#pragma once

#include <QLabel>
#include <QString>

namespace tavrinel {

// A label that shows one hyperlink. Besides a click on the link, Enter while
// the label has the focus activates it, as linkActivated(target).
class TLinkLabel : public QLabel {
    Q_OBJECT

public:
    explicit TLinkLabel(QWidget* parent = nullptr);

    void SetLink(const QString& target, const QString& visibleText);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString target_;
};

} // namespace tavrinel
