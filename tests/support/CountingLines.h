#pragma once

#include "generation/OutputLines.h"

namespace tavrinel::testing {

// Output lines that count how often they would repaint.
class CountingLines : public TStrings {
public:
    int changes = 0;

protected:
    void Changed() override { ++changes; }
};

} // namespace tavrinel::testing
