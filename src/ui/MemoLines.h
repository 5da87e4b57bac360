#pragma once

#include "generation/OutputLines.h"

class QPlainTextEdit;

namespace tavrinel {

// The output lines shown in a text box: the box gets the new text once per
// batch, so a pass repaints it once.
class TMemoLines : public TStrings {
public:
    // The box is attached once the form has created it.
    void Attach(QPlainTextEdit* memo) { memo_ = memo; }

protected:
    void Changed() override;

private:
    QPlainTextEdit* memo_ = nullptr;
};

} // namespace tavrinel
