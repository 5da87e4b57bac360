#pragma once

#include <stdexcept>

namespace tavrinel::engine {

// A run that cannot go on (database, output file, too few names); the message
// is the line the user sees after the program's name, and the exit status is 1.
class TRunError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace tavrinel::engine
