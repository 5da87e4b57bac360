#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace tavrinel::databuild {

struct TsvRow {
    int line;
    QStringList fields;
};

// Reads a UTF-8 text table: one row per line, fields split by tabs. Blank
// lines and lines starting with '#' are skipped.
std::vector<TsvRow> ReadTsv(const QString& path);

// Reads a table whose first row must be exactly `header`; every other row must
// have as many fields. Returns the rows after the header.
std::vector<TsvRow> ReadTsvWithHeader(const QString& path, const QStringList& header);

} // namespace tavrinel::databuild
