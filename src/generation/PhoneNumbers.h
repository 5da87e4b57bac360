#pragma once

#include <string>

namespace tavrinel {

// A national telephone number as the address table holds it, in E.164
// ("+48437227243"), checked by libphonenumber as a valid number of the
// country with ISO 3166-1 code `region`. Empty when it is not one.
std::string ToE164(const std::string& nationalNumber, const std::string& region);

// The number back in the country's national format, as libphonenumber writes
// it; empty when `e164` does not parse.
std::string E164ToNational(const std::string& e164);

} // namespace tavrinel
