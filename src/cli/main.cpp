#include "cli/Generate.h"
#include "engine/output/OutputFile.h"

#include <cstdio>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

int main(int argc, char* argv[]) {
    tavrinel::cli::TConsole console;
#if defined(_WIN32)
    // The formats choose their own line endings.
    _setmode(_fileno(stdout), _O_BINARY);
    console.errIsTerminal = _isatty(_fileno(stderr)) != 0;
#else
    console.errIsTerminal = isatty(fileno(stderr)) != 0;
#endif
    // A reader that goes away (`| head`) ends the run quietly instead of killing it.
    tavrinel::engine::IgnoreBrokenPipe();
    return tavrinel::cli::RunGenerate(argc, argv, console);
}
