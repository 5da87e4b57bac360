#pragma once

#include <QString>

namespace tavrinel {

// `value` in single quotes, every single quote inside it doubled.
QString SqlLiteral(const QString& value);

// Equal when of the same length and equal character by character, with only
// the letters a-z counting as their capitals; nothing else folds or trims.
bool SameTextAscii(const QString& left, const QString& right);

} // namespace tavrinel
