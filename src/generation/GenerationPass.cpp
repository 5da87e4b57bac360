#include "GenerationPass.h"

#include "ContactSection.h"
#include "NameSection.h"
#include "OutputLines.h"

namespace tavrinel {

void RunGenerationPass(const TSelection& selection, TSQLConnection& connection, TStrings& output) {
    const TUpdateGuard batch(output);
    output.Clear();
    if (NameSectionRuns(selection))
        AppendNameSection(selection, connection, output);
    AppendContactSection(selection, connection, output);
}

} // namespace tavrinel
