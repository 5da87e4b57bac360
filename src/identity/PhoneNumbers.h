#pragma once

#include <string>

namespace tavrinel {

// Whether libphonenumber takes a national number as it is written in an
// address of the country with ISO 3166-1 code `region` as a valid number of
// that country. Åland's numbers (AX) count as Finland's: Finnish addresses
// in Mariehamn carry them.
bool IsNumberOfCountry(const std::string& nationalNumber, const std::string& region);

// The national number in E.164 ("+48437227243"); empty when it is not a
// number of the country (see above).
std::string ToE164(const std::string& nationalNumber, const std::string& region);

// The number back in the country's national format, as libphonenumber writes
// it; empty when `e164` does not parse.
std::string E164ToNational(const std::string& e164);

} // namespace tavrinel
