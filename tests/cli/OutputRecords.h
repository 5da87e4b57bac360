#pragma once

#include <QJsonArray>
#include <string>
#include <vector>

namespace tavrinel::testing {

// The objects of JSON Lines output, one a line; a line that is no JSON
// object fails the test.
QJsonArray JsonLines(const std::string& text);

// The rows of CSV output, the header first, each as its fields, read by
// RFC 4180: fields in double quotes may hold commas, doubled quotes and line
// breaks, and every row ends with CRLF. Text that breaks these rules fails
// the test.
std::vector<std::vector<std::string>> CsvRows(const std::string& text);

} // namespace tavrinel::testing
