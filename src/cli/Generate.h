#pragma once

#include <cstdio>

namespace tavrinel::cli {

// The streams a run talks to; tests hand in files of their own.
struct TConsole {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    // Whether `err` is a terminal, where long runs show their progress.
    bool errIsTerminal = false;
};

// Runs tavrinel-generate on its command line and returns the exit status:
// 0 done, 1 the database or the output failed, 2 a bad command line or an
// output that would overwrite the database.
int RunGenerate(int argc, const char* const* argv, const TConsole& console);

} // namespace tavrinel::cli
