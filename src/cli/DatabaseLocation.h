#pragma once

#include <filesystem>
#include <vector>

namespace tavrinel::cli {

// Where a run looks for the names database when none is given, in order: the
// working directory, beside the program, and the folder an installation puts
// the window and its database in (<prefix>/libexec/tavrinel beside <prefix>/bin).
std::vector<std::filesystem::path>
DatabaseCandidates(const std::filesystem::path& programDirectory);

// The folder of the running executable; empty when the platform cannot say.
std::filesystem::path ProgramDirectory();

} // namespace tavrinel::cli
