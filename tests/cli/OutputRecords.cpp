/*
 * Turns a generator's captured output back into records that tests can inspect. JsonLines parses
 * each newline-separated line on its own as one JSON object. CsvRows walks the text byte by byte,
 * using a quoted flag and a closed flag as a small state machine. Neither function stops at bad
 * input: each reports it as a non-fatal gtest failure and keeps going, so one broken record shows
 * up beside the rest.
 */
#include "OutputRecords.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace tavrinel::testing {

QJsonArray JsonLines(const std::string& text) {
    QJsonArray records;
    // Splitting on '\n' leaves an empty piece after the final newline; that piece, and any blank
    // line, is skipped rather than parsed.
    for (const QByteArray& line : QByteArray::fromStdString(text).split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        EXPECT_TRUE(document.isObject()) << line.toStdString();
        // A line that fails either check still appends an object (an empty one when the document
        // holds no object), so the array keeps one entry per non-empty line.
        records.append(document.object());
    }
    return records;
}

std::vector<std::vector<std::string>> CsvRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    // Whether the field just ended with its closing quote: only a comma or
    // the row's end may follow.
    bool closed = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Example: "a""b",c followed by CRLF gives the row {a"b, c}. The doubled quote adds one
        // quote and skips the second, and the quote before the comma sets closed.
        if (quoted) {
            if (c != '"') {
                field += c;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else {
                quoted = false;
                closed = true;
            }
            continue;
        }
        if (c == ',') {
            row.push_back(std::move(field));
            field.clear();
            closed = false;
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            row.push_back(std::move(field));
            field.clear();
            rows.push_back(std::move(row));
            row.clear();
            closed = false;
            ++i;
        } else if (closed) {
            ADD_FAILURE() << "text after a closing quote at byte " << i;
        } else if (c == '"' && field.empty()) {
            quoted = true;
        } else if (c == '"' || c == '\r' || c == '\n') {
            ADD_FAILURE() << "a bare quote or line break at byte " << i;
        } else {
            field += c;
        }
    }
    EXPECT_FALSE(quoted) << "a quoted field runs to the end";
    // Empty text passes and yields no rows.
    EXPECT_TRUE(row.empty() && field.empty() && !closed) << "the last row lacks its CRLF";
    return rows;
}

} // namespace tavrinel::testing
