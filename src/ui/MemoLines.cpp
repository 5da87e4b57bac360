/*
 * Replaces the box's whole text with the lines joined by newlines, once a box is attached.
 */
#include "MemoLines.h"

#include <QPlainTextEdit>

namespace tavrinel {

void TMemoLines::Changed() {
    if (memo_)
        memo_->setPlainText(Lines().join(QLatin1Char('\n')));
}

} // namespace tavrinel
