#pragma once

// Schema files: YAML read into a TSchema, every reference checked.

#include "Schema.h"

#include <string>

namespace tavrinel::engine {

// Files larger than this are refused unread: a schema is a page of text.
inline constexpr std::size_t SchemaFileLimit = std::size_t(1) << 20;

// Reads and checks the schema in the file at `path`; raises TSchemaError
// naming the file, line and column, or TRunError when it cannot be read.
TSchema ReadSchemaFile(const std::string& path);
// Checks what ties the tables together: references to tables and columns
// that exist, without cycles; same_as, person and after naming columns that
// can serve; keys and unique columns of kinds that can be. ReadSchemaText
// calls it.
void CheckSchema(const TSchema& schema);
// The same for schema text, `path` naming it in messages.
TSchema ReadSchemaText(const std::string& text, const std::string& path);

} // namespace tavrinel::engine
