#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace tavrinel::testing {

// One in-process run of tavrinel-generate with its output and errors captured.
struct GenerateRun {
    int status = -1;
    std::string out;
    std::string err;

    QStringList Lines() const;
};

// `cores`: the cores the run is told the machine has; 0 for the real count.
GenerateRun Generate(const std::vector<std::string>& arguments, unsigned cores = 0);

// `arguments` with `--as-of date` where they ask for a field the birth date
// decides, so that the run does not depend on the day it runs (and is not
// refused for an --as-of that would change nothing).
std::vector<std::string> OnTheDay(std::vector<std::string> arguments, const std::string& date);

} // namespace tavrinel::testing
