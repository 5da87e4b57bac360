/*
 * Runs the command-line generator in-process and captures what it writes. Standard output and
 * errors go to two temporary files, which are read back into strings once cli::RunGenerate
 * returns. Generate builds the argv, with the program name as its first entry, and OnTheDay
 * appends an --as-of date to argument lists that ask for a field decided by the birth date.
 */
#include "GenerateRun.h"

#include "cli/Generate.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace tavrinel::testing {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Rewinds first, because the run leaves the position at the end of what it wrote. It then reads 64
// KiB chunks until fread returns 0.
std::string Contents(std::FILE* file) {
    std::rewind(file);
    std::string text;
    char chunk[65536];
    for (std::size_t read; (read = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        text.append(chunk, read);
    return text;
}

} // namespace

QStringList GenerateRun::Lines() const {
    // A trailing newline leaves an empty last piece after split, which is dropped, so "a\nb\n"
    // gives two lines rather than three.
    QStringList lines = QString::fromStdString(out).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

GenerateRun Generate(const std::vector<std::string>& arguments, unsigned cores) {
    std::vector<const char*> argv{"tavrinel-generate"};
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    const File out(std::tmpfile());
    const File err(std::tmpfile());
    if (!out || !err)
        throw std::runtime_error("cannot create temporary files");
    GenerateRun run;
    // The c_str pointers in argv stay valid for the call because `arguments` outlives it. The
    // options pass the two capture streams, a false flag and the core count, where 0 means the
    // real count.
    run.status = cli::RunGenerate(static_cast<int>(argv.size()), argv.data(),
                                  {out.get(), err.get(), false, cores});
    run.out = Contents(out.get());
    run.err = Contents(err.get());
    return run;
}

// Matches an argument that is exactly one of the names, or a non-option argument that contains
// one, such as "age" inside "name,age". An option like "--age-range" does not match. It returns at
// the first match, so --as-of is appended at most once, and an unmatched list comes back
// unchanged.
std::vector<std::string> OnTheDay(std::vector<std::string> arguments, const std::string& date) {
    for (const std::string& argument : arguments)
        for (const char* dated : {"--identity", "birthdate", "age", "national-id", "national_id"})
            if (argument == dated ||
                (argument.find(dated) != std::string::npos && argument.rfind("--", 0) != 0)) {
                arguments.insert(arguments.end(), {"--as-of", date});
                return arguments;
            }
    return arguments;
}

} // namespace tavrinel::testing
