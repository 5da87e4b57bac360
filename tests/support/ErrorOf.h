#pragma once

#include <string>

namespace tavrinel::testing {

// The message of the `Error` that `action` throws, or "(no error)". An
// exception of any other type passes through and fails the test.
template <typename Error, typename Action> std::string ErrorOf(Action&& action) {
    try {
        action();
    } catch (const Error& error) {
        return error.what();
    }
    return "(no error)";
}

} // namespace tavrinel::testing
