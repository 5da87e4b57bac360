#pragma once

#include "generation/Identity.h"
#include "generation/Selection.h"

#include <QDate>
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace tavrinel::cli {

enum class TOutputFormat { Text, Csv, Json, JsonLines };
enum class TListing { None, Categories, Countries };

// The opt-in fields of a whole identity, written after the record's other
// fields in this order.
enum class TIdentityField { Email, Username, Birthdate, Age, PhoneE164, CountryCode };
inline constexpr std::size_t IdentityFieldCount = 6;

struct TIdentityOptions {
    std::array<bool, IdentityFieldCount> wanted{};
    TAgeRange ages;
    QDate asOf;

    bool Wants(TIdentityField field) const { return wanted[static_cast<std::size_t>(field)]; }
    bool Any() const;
    // The international number and the country code come from the address row.
    bool NeedsAddress() const {
        return Wants(TIdentityField::PhoneE164) || Wants(TIdentityField::CountryCode);
    }
    bool NeedsName() const {
        return Wants(TIdentityField::Email) || Wants(TIdentityField::Username);
    }
};

// Everything a run of tavrinel-generate was asked to do.
struct TOptions {
    // The window's choices; categories hold the window's own captions.
    TSelection selection;
    std::uint64_t count = 1;
    std::optional<std::uint64_t> seed;
    bool unique = false;
    TOutputFormat format = TOutputFormat::Text;
    std::string outputFile; // empty: standard output
    std::string database;   // empty: the usual places
    TListing listing = TListing::None;
    TIdentityOptions identity;
};

// A command line the program cannot follow. The message is the one line the
// user sees; the exit status is 2.
class TUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Either options to run with, or a text (help, version) to print instead.
struct TCommandLine {
    TOptions options;
    std::optional<std::string> printInstead;
};

TCommandLine ParseCommandLine(int argc, const char* const* argv);

} // namespace tavrinel::cli
