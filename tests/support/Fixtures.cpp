#include "Fixtures.h"

#include "store/SqliteHandles.h"

#include <QDir>
#include <stdexcept>

namespace tavrinel::testing {

TemporaryWorkingDirectory::TemporaryWorkingDirectory() : previous_(QDir::currentPath()) {
    if (!dir_.isValid() || !QDir::setCurrent(dir_.path()))
        throw std::runtime_error("cannot enter a temporary working directory");
}

TemporaryWorkingDirectory::~TemporaryWorkingDirectory() {
    QDir::setCurrent(previous_);
}

void ExecuteScript(const QString& path, const std::string& sql) {
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(path.toUtf8().constData(), &raw,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    DatabaseHandle db(raw);
    if (opened != SQLITE_OK)
        throw std::runtime_error("cannot create fixture database");
    char* message = nullptr;
    if (sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw std::runtime_error("fixture SQL failed: " + text);
    }
}

void CreateNamesDatabase(const std::string& sql) {
    ExecuteScript(QDir::current().filePath(QStringLiteral("Tavrinel.sqlite")), sql);
}

} // namespace tavrinel::testing
