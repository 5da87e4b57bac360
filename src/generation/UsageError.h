#pragma once

#include "store/Errors.h"

#include <string>

namespace tavrinel {

// A value the user gave that the program cannot take; the message names the
// value and what is accepted.
class TUsageError : public TavrinelError {
public:
    explicit TUsageError(const std::string& message)
        : TavrinelError(QString::fromStdString(message)) {}
};

} // namespace tavrinel
