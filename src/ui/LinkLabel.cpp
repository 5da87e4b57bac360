/*
 * Builds the label's rich text as one HTML-escaped anchor and keeps the bare target. Enter or
 * Return can then emit the same linkActivated signal a click produces. Other keys, and Enter when
 * there is no target, go to QLabel.
 */
#include "LinkLabel.h"

#include <QKeyEvent>

namespace tavrinel {

TLinkLabel::TLinkLabel(QWidget* parent) : QLabel(parent) {}

void TLinkLabel::SetLink(const QString& target, const QString& visibleText) {
    target_ = target;
    setText(QStringLiteral("<a href=\"%1\">%2</a>")
                .arg(target.toHtmlEscaped(), visibleText.toHtmlEscaped()));
}

void TLinkLabel::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !target_.isEmpty()) {
        event->accept();
        emit linkActivated(target_);
        return;
    }
    QLabel::keyPressEvent(event);
}

} // namespace tavrinel
