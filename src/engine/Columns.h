#pragma once

#include "Fields.h"
#include "Format.h"
#include "generation/Selection.h"

#include <vector>

namespace tavrinel::engine {

// The columns a run writes when the user names none: the name, the contact
// fields the choices ask for, then the identity fields in their usual order.
// Text output keeps the window's blocks of lines instead of single fields.
std::vector<TColumn> DefaultColumns(TOutputFormat format, const TSelection& selection,
                                    const std::vector<TField>& identityFields);

} // namespace tavrinel::engine
