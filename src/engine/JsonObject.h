#pragma once

#include "Format.h"

namespace tavrinel::engine {

// A value in JSON: a number for integer fields, a string for everything else.
std::string RenderJsonValue(std::string_view value, TValueType type);

// What a record's object puts before each value: `{"key":`, then `,"key":`.
std::vector<std::string> JsonKeys(const std::vector<TColumn>& columns);

} // namespace tavrinel::engine
