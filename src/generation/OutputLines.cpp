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

void TStrings::Add(const QString& text) {
    lines_.append(text.split(LineBreak));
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
