#include "TsvReader.h"

#include "SourceError.h"

#include <QFile>

namespace tavrinel::databuild {

namespace {

QString ReadText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SourceError(QStringLiteral("%1: cannot be read").arg(path));
    return QString::fromUtf8(file.readAll());
}

bool IsSkipped(const QString& line) {
    return line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#'));
}

} // namespace

std::vector<TsvRow> ReadTsv(const QString& path) {
    std::vector<TsvRow> rows;
    const QStringList lines = ReadText(path).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!IsSkipped(line))
            rows.push_back({static_cast<int>(i + 1), line.split(QLatin1Char('\t'))});
    }
    return rows;
}

std::vector<TsvRow> ReadTsvWithHeader(const QString& path, const QStringList& header) {
    std::vector<TsvRow> rows = ReadTsv(path);
    if (rows.empty() || rows.front().fields != header)
        throw SourceError(QStringLiteral("%1: the first row must be \"%2\"")
                              .arg(path, header.join(QLatin1Char('\t'))));
    rows.erase(rows.begin());
    for (const TsvRow& row : rows) {
        if (row.fields.size() != header.size())
            throw SourceError(QStringLiteral("%1:%2: expected %3 fields, found %4")
                                  .arg(path)
                                  .arg(row.line)
                                  .arg(header.size())
                                  .arg(row.fields.size()));
    }
    return rows;
}

} // namespace tavrinel::databuild
