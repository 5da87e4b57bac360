/*
 * Holds the output box's lines; Clear and Add call Changed at once outside a batch, while
 * EndUpdate calls it when the last open batch closes.
 */
#include "OutputLines.h"

namespace tavrinel {

namespace {
const QString LineBreak = QStringLiteral("\r\n");
}

void TStrings::EndUpdate() {
    if (updateCount_ == 0)
        return;
    if (--updateCount_ == 0)
        Changed();
}

void TStrings::Clear() {
    lines_.clear();
    ChangedUnlessUpdating();
}

QStringList SplitLines(const QString& text) {
    // "a\r\nb" gives two lines, and a trailing CR LF, as Text writes, yields an empty last line.
    return text.split(LineBreak);
}

void TStrings::Add(const QString& text) {
    lines_.append(SplitLines(text));
    ChangedUnlessUpdating();
}

QString TStrings::Text() const {
    QString text;
    for (const QString& line : lines_)
        text += line + LineBreak;
    return text;
}

void TStrings::ChangedUnlessUpdating() {
    if (!Updating())
        Changed();
}

} // namespace tavrinel
