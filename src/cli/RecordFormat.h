#pragma once

#include "Options.h"

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel::cli {

// One named value of an output record, such as {"surname", "Nowak"}.
struct TNamedValue {
    std::string name;
    QString value;
};

// The stretch of a record that one database row supplies: its named values
// for the structured formats and its lines for text. A record is a name part
// followed by any further parts, each appended after the ones before.
struct TRecordPart {
    std::vector<TNamedValue> values;
    QStringList lines;
};

// The bytes around and between records in one output format. Parts are
// rendered once per database row, so writing a record only copies bytes.
class TRecordFormat {
public:
    explicit TRecordFormat(TOutputFormat format) : format_(format) {}

    bool Structured() const { return format_ != TOutputFormat::Text; }

    // Before the first record: the CSV header row, the opening of a JSON array.
    std::string Start(const std::vector<std::string>& names) const;
    // `first` is whether the part opens its record.
    std::string Part(const TRecordPart& part, bool first) const;
    std::string_view RecordStart(bool firstRecord) const;
    std::string_view RecordEnd() const;
    // After the last record.
    std::string_view Finish() const;

private:
    TOutputFormat format_;
};

// A CSV field: quoted, inner quotes doubled, when it holds a comma, a quote or
// a line break.
std::string CsvField(const QString& value);
// A JSON string literal; every control character is escaped, and so are the
// Unicode line and paragraph separators, so no value can break a line.
std::string JsonString(const QString& value);

} // namespace tavrinel::cli
