#pragma once

#include "Format.h"

namespace tavrinel::engine {

// A value in JSON: a number for integer fields, a string for everything else.
std::string RenderJsonValue(std::string_view value, TValueType type);

// The keys of one record's object, written once so that a record copies them.
class TJsonObject {
public:
    explicit TJsonObject(const std::vector<TColumn>& columns);
    void Append(std::string& out, const std::string_view* values) const;

private:
    // `{"key":`, then `,"key":` for each further column.
    std::vector<std::string> keys_;
};

} // namespace tavrinel::engine
