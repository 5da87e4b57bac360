#pragma once

#include "Selection.h"

namespace tavrinel {

class TSQLConnection;
class TStrings;

// One generation pass: replaces the output with a random name record matching
// the selection and, on request, a random address and telephone number. The
// output's batch update is ended on every way out, an exception included.
void RunGenerationPass(const TSelection& selection, TSQLConnection& connection, TStrings& output);

} // namespace tavrinel
