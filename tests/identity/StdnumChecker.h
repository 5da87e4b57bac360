#pragma once

// Runs the checkers of tests/identity, written against python-stdnum and the
// published rules, on JSON Lines records made by a test.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace tavrinel::testing {

inline bool HasPythonStdnum() {
    return std::filesystem::exists("/usr/bin/python3") &&
           std::system("/usr/bin/python3 -c 'import stdnum' 2>/dev/null") == 0;
}

// The exit status of `checker` (a script path and its options) on `records`;
// what it printed goes to `output`. Its files go in `folder`.
inline int RunStdnumChecker(const std::filesystem::path& folder, const std::string& checker,
                            const std::string& records, std::string& output) {
    const std::filesystem::path input = folder / "records.jsonl";
    const std::filesystem::path printed = folder / "checker.txt";
    std::ofstream(input) << records;
    const std::string command =
        "/usr/bin/python3 " + checker + " < " + input.string() + " > " + printed.string() + " 2>&1";
    const int status = std::system(command.c_str());
    std::stringstream text;
    text << std::ifstream(printed).rdbuf();
    output = text.str();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace tavrinel::testing
