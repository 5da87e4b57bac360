/*
 * Creates on-disk test fixtures: a throwaway working directory, SQLite databases built from SQL
 * scripts, and reversible damage to a file. The names-database helpers write into the current
 * directory, so they belong inside a live TemporaryWorkingDirectory.
 */
#include "Fixtures.h"

#include "store/SqliteHandles.h"

#include <QDir>
#include <QFile>
#include <random>
#include <stdexcept>

namespace tavrinel::testing {

// previous_ is read in the initializer list, before the body switches directory.
TemporaryWorkingDirectory::TemporaryWorkingDirectory() : previous_(QDir::currentPath()) {
    if (!dir_.isValid() || !QDir::setCurrent(dir_.path()))
        throw std::runtime_error("cannot enter a temporary working directory");
}

// Runs before dir_ is destroyed, so the process has already left the directory that QTemporaryDir
// removes.
TemporaryWorkingDirectory::~TemporaryWorkingDirectory() {
    QDir::setCurrent(previous_);
}

void ExecuteScript(const QString& path, const std::string& sql) {
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(path.toUtf8().constData(), &raw,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Wrapped before the result is checked, since SQLite may return a connection even when opening
    // fails.
    DatabaseHandle db(raw);
    if (opened != SQLITE_OK)
        throw std::runtime_error("cannot create fixture database");
    char* message = nullptr;
    // sqlite3_exec stops at the first failing statement; its message is copied before sqlite3_free
    // releases it, and a null message becomes "unknown error".
    if (sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw std::runtime_error("fixture SQL failed: " + text);
    }
}

void CreateNamesDatabase(const std::string& sql) {
    ExecuteScript(QDir::current().filePath(QStringLiteral("Tavrinel.sqlite")), sql);
}

// The recursive CTE counts from 1 to `rows`, so 3 gives Jens1 to Jens3; it always starts at 1, so
// a count below 1 still gives one row.
void CreateLargeNamesDatabase(int rows) {
    CreateNamesDatabase(
        "CREATE TABLE RNames(NAME_SET, GENDER, GivenName, MiddleInitial, Surname, Padding);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        std::to_string(rows) +
        ")"
        "INSERT INTO RNames SELECT 'Danish', 'male', 'Jens' || i, 'P', 'Hansen',"
        " printf('%.200c', 'x') FROM n;");
}

namespace {

void OpenInPlace(QFile& file) {
    // ReadWrite neither truncates nor replaces the file.
    if (!file.open(QIODevice::ReadWrite))
        throw std::runtime_error("cannot open the fixture file in place");
}

void WriteAt(QFile& file, qint64 offset, const QByteArray& bytes) {
    if (!file.seek(offset) || file.write(bytes) != bytes.size() || !file.flush())
        throw std::runtime_error("cannot write the fixture file in place");
}

} // namespace

// A fixed seed makes every call write the same bytes, and the noise ends at the file's end, so the
// length is unchanged; `from` equal to the size writes nothing.
QByteArray DamageInPlace(const QString& path, qint64 from) {
    QFile file(path);
    OpenInPlace(file);
    const QByteArray original = file.readAll();
    std::mt19937 random(4096);
    QByteArray noise(original.size() - from, Qt::Uninitialized);
    for (char& byte : noise)
        byte = static_cast<char>(random() & 0xff);
    WriteAt(file, from, noise);
    return original;
}

// Nothing is truncated, so passing what DamageInPlace returned puts back every byte it changed.
void RestoreInPlace(const QString& path, const QByteArray& contents) {
    QFile file(path);
    OpenInPlace(file);
    WriteAt(file, 0, contents);
}

} // namespace tavrinel::testing
