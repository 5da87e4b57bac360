/*
 * Lists the places to look for the names database and finds the running executable's folder on
 * each platform. Windows uses the module file name, macOS uses the dyld path made canonical, and
 * other systems read the /proc/self/exe link. The candidates always start with the bare file name,
 * which resolves against the working directory. The two program-relative candidates are added only
 * when the program folder is known.
 */
#include "DatabaseLocation.h"

#include "cli/BuildInfo.h"
#include "store/SQLConnection.h"

#include <cstdint>
#include <iterator>

#if defined(_WIN32)
#include <windows.h>
#elif defined(__APPLE__)
#include <mach-o/dyld.h>
#endif

namespace tavrinel::cli {

std::vector<std::filesystem::path>
DatabaseCandidates(const std::filesystem::path& programDirectory) {
    const std::filesystem::path file = TSQLConnection::DefaultDatabaseName.toStdString();
    std::vector<std::filesystem::path> candidates{file};
    if (!programDirectory.empty()) {
        candidates.push_back(programDirectory / file);
        candidates.push_back(
            (programDirectory / InstalledDatabaseFolder / file).lexically_normal());
    }
    return candidates;
}

std::filesystem::path ProgramDirectory() {
    std::error_code error;
#if defined(_WIN32)
    wchar_t path[32768];
    const DWORD length = GetModuleFileNameW(nullptr, path, DWORD(std::size(path)));
    // A length equal to the buffer size means the path was cut short, so the folder is reported as
    // unknown.
    if (length == 0 || length == std::size(path))
        return {};
    const std::filesystem::path program(std::wstring(path, length));
#elif defined(__APPLE__)
    char path[4096];
    std::uint32_t size = sizeof(path);
    if (_NSGetExecutablePath(path, &size) != 0)
        return {};
    const std::filesystem::path program = std::filesystem::canonical(path, error);
#else
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
#endif
    return error ? std::filesystem::path() : program.parent_path();
}

} // namespace tavrinel::cli
