#pragma once

#include <QString>
#include <stdexcept>

namespace tavrinel::databuild {

// A source file that cannot be turned into rows; the message names the file
// and, where it helps, the line.
class SourceError : public std::runtime_error {
public:
    explicit SourceError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

} // namespace tavrinel::databuild
