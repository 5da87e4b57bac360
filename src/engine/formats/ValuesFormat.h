#pragma once

// Records as values: the threads hand over each record's values as they
// are, for targets that take them one by one (RecordTarget.h), and the SQL
// types of a table's columns.

#include "Format.h"
#include "engine/model/ColumnTypes.h"
#include "engine/model/Fields.h"

#include <vector>

namespace tavrinel::engine {

// A table's columns, typed as the field table types them.
std::vector<TSqlColumn> SqlColumnsOf(const std::vector<TColumn>& columns);

} // namespace tavrinel::engine
