#pragma once

#include "Options.h"
#include "generation/Identity.h"
#include "generation/Random.h"

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace tavrinel::cli {

// What a name row gives an identity: its given name and surname romanised.
struct TNameIdentity {
    std::string given;
    std::string surname;
};

// What an address row gives an identity, already written in the output
// format: the number in E.164 and the country's ISO 3166-1 code.
struct TAddressIdentity {
    std::string phoneE164;
    std::string countryCode;
};

// Writes the identity fields of one record after its other fields: e-mail
// address and user name made from the name, a birth date and age drawn in
// range, the address's international number and country code. Draws from a
// generator of its own, so that asking for these fields leaves the names and
// addresses a seed gives as they were.
class TIdentityPart {
public:
    TIdentityPart(const TIdentityOptions& options, TOutputFormat format, std::uint64_t seed,
                  bool unique);

    std::vector<std::string> HeaderNames() const;
    bool NeedsAddress() const { return options_.NeedsAddress(); }
    // A value as the format writes it, for the fields taken from the database.
    std::string Rendered(const std::string& value) const;
    void Append(std::string& out, const TNameIdentity& name, const TAddressIdentity* address);

private:
    std::string UserName(const TNameIdentity& name);
    void AppendField(std::string& out, TIdentityField field, const std::string& value) const;

    TIdentityOptions options_;
    TOutputFormat format_;
    Random random_;
    TBirthDateDrawer birthDates_;
    bool unique_;
    std::unordered_set<std::string> userNames_;
};

} // namespace tavrinel::cli
