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

} // namespace tavrinel::testing
