#pragma once

#include <cstdio>

namespace tavrinel::cli {

// The streams a run talks to; tests hand in files of their own.
struct TConsole {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    // Whether `err` is a terminal, where long runs show their progress.
    bool errIsTerminal = false;
    // The cores --threads may use; 0: as many as the machine has.
    unsigned cores = 0;
};

// Runs tavrinel-generate on its command line and returns the exit status:
// 0 done, 1 the database or the output failed (or --unique found too few
// names), 2 a bad command line, options that change nothing, a run that
// cannot give what was asked, or an output that would overwrite the database.
// SIGINT and SIGTERM end the process by the signal itself.
int RunGenerate(int argc, const char* const* argv, const TConsole& console);

} // namespace tavrinel::cli
