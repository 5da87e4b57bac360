#pragma once

#include <QString>
#include <stdexcept>

namespace tavrinel {

// Every failure the user can see travels as an exception whose message is
// exactly the text the error box shows (UTF-8 in what()).
class TavrinelError : public std::runtime_error {
public:
    explicit TavrinelError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// Raised by the names database layer: SQLite's own text, or "Field '%s' not found".
class EDatabaseError : public TavrinelError {
public:
    using TavrinelError::TavrinelError;
};

} // namespace tavrinel
