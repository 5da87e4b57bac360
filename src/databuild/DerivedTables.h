#pragma once

#include <QString>

namespace tavrinel::databuild {

// Writes, into the finished database at `path`, tables derived from its rows
// that spare tavrinel-generate work at every start; the window never reads
// them:
//   RNameRuns, RAddressRuns  stretches of consecutive rowids sharing a
//                            category and gender, or a country, so a run
//                            numbers its rows without reading every rowid;
//   RRomanised               each given name and surname romanised as the
//                            e-mail addresses and user names write it;
//   RTelephone               each address's telephone number in E.164.
// Without them (an older database), the program computes the same values.
void WriteDerivedTables(const QString& path);

} // namespace tavrinel::databuild
