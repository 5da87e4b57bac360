#pragma once

// The columns a run writes when the user names none.

#include "engine/formats/Format.h"
#include "engine/model/Fields.h"

#include <vector>

namespace tavrinel::engine {

// Which contact lines follow the name.
struct TContactLines {
    bool address = false;
    bool telephone = false;
};

// The name, the contact fields asked for, then the identity fields in their
// usual order. Text output keeps the window's blocks of lines instead of
// single fields.
std::vector<TColumn> DefaultColumns(TOutputFormat format, TContactLines contact,
                                    const std::vector<TField>& identityFields);

} // namespace tavrinel::engine
