#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <string>

namespace tavrinel::testing {

// Runs a test inside a fresh, empty working directory and restores the old
// one afterwards, since the program opens its database relative to it.
class TemporaryWorkingDirectory {
public:
    TemporaryWorkingDirectory();
    ~TemporaryWorkingDirectory();
    TemporaryWorkingDirectory(const TemporaryWorkingDirectory&) = delete;
    TemporaryWorkingDirectory& operator=(const TemporaryWorkingDirectory&) = delete;

    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    QString previous_;
};

// The two tables as the program reads them; the columns have no declared type
// so that each test can store values of any storage class.
inline constexpr const char* NamesSchema =
    "CREATE TABLE RNames(NAME_SET, GENDER, GivenName, MiddleInitial, Surname);";
inline constexpr const char* AddressSchema =
    "CREATE TABLE RAddress(Country, Street, City, State, ZipCode, Telephone);";

// Creates (or extends) the SQLite database at `path` by running `sql`.
void ExecuteScript(const QString& path, const std::string& sql);

// Writes "Tavrinel.sqlite" into the current working directory.
void CreateNamesDatabase(const std::string& sql);

// Writes "Tavrinel.sqlite" into the current working directory with `rows`
// Danish male name records ("Jens<n> Hansen"), each padded in a column the
// program does not read, so that 20,000 rows outgrow SQLite's page cache.
void CreateLargeNamesDatabase(int rows);

// Overwrites the file at `path` in place, from byte `from` to its end, with
// the same pseudo-random bytes each time; returns what was there before.
QByteArray DamageInPlace(const QString& path, qint64 from);
// Writes `contents` back over the file at `path`, in place.
void RestoreInPlace(const QString& path, const QByteArray& contents);

} // namespace tavrinel::testing
