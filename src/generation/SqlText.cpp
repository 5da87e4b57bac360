/*
 * Quotes text for SQL and compares text ignoring the case of a-z only, so neither depends on the
 * locale.
 */
#include "SqlText.h"

namespace tavrinel {

namespace {

char16_t AsciiUpper(char16_t c) {
    return (c >= u'a' && c <= u'z') ? char16_t(c - u'a' + u'A') : c;
}

} // namespace

QString SqlLiteral(const QString& value) {
    QString quoted = value;
    // For example, O'Brien becomes 'O''Brien'.
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

bool SameTextAscii(const QString& left, const QString& right) {
    // Different lengths mean unequal, as folding a-z never changes a length.
    if (left.size() != right.size())
        return false;
    for (qsizetype i = 0; i < left.size(); ++i) {
        if (AsciiUpper(left.at(i).unicode()) != AsciiUpper(right.at(i).unicode()))
            return false;
    }
    return true;
}

} // namespace tavrinel
