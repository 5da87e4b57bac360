#pragma once

#include <QString>
#include <stdexcept>
#include <string>

namespace tavrinel {

// Every failure the user can see travels as an exception of this kind: its
// message is exactly the text the window's error box or the command line
// shows (UTF-8 in what()), and its status the one a program exits with (1 a
// run that could not go on, 2 a request it could not follow, 0 a run that
// ends quietly).
class TavrinelError : public std::runtime_error {
public:
    explicit TavrinelError(const std::string& message, int status = 1)
        : std::runtime_error(message), status_(status) {}
    explicit TavrinelError(const QString& message, int status = 1)
        : TavrinelError(message.toStdString(), status) {}
    QString message() const { return QString::fromUtf8(what()); }
    int Status() const { return status_; }

private:
    int status_;
};

// Raised by the names database layer: SQLite's own text, or "Field '%s' not found".
class EDatabaseError : public TavrinelError {
public:
    using TavrinelError::TavrinelError;
};

// SQLite could not get the memory it needed ("out of memory").
class EOutOfMemory : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

} // namespace tavrinel
