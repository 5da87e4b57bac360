/*
 * Turns --unique-fields words into flags and splits a run's count into contiguous shards without
 * overflowing 64 bits.
 */
#include "Plan.h"

namespace tavrinel::engine {

namespace {

// floor(part * count / parts) without overflow, for part <= parts < 2^32.
std::uint64_t Boundary(std::uint64_t count, std::uint64_t part, std::uint64_t parts) {
    // For count 10 and parts 3, parts 1, 2 and 3 end at 3, 6 and 10. Splitting count into quotient
    // and remainder keeps each product at most count or below parts squared.
    return part * (count / parts) + part * (count % parts) / parts;
}

} // namespace

bool AddUniqueField(TUniqueFields& fields, std::string_view name) {
    if (name == "email")
        fields.email = true;
    else if (name == "username")
        fields.username = true;
    else if (name == "national-id" || name == "national_id")
        fields.nationalId = true;
    else if (name == "bank-account" || name == "bank_account")
        fields.bankAccount = true;
    else if (name == "phone" || name == "telephone" || name == "phone-e164" || name == "phone_e164")
        fields.phone = true;
    else
        return false;
    return true;
}

TStretch ShardOf(std::uint64_t count, std::uint64_t part, std::uint64_t parts) {
    // Shard part's start is the end of part-1, so the shards tile the run with no gap and no
    // overlap.
    return {Boundary(count, part - 1, parts), Boundary(count, part, parts), part == 1,
            part == parts};
}

} // namespace tavrinel::engine
