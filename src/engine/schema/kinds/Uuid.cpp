// uuid: a version 4 UUID that no other row of the column has.

#include "Kind.h"
#include "engine/schema/SchemaReader.h"

namespace tavrinel::engine {

namespace {

class TUuidKind final : public TColumnKind {
public:
    // A bare `uuid` is accepted; a map is passed to Entries with no accepted keys, so any setting
    // is refused.
    void Read(const TSchemaReader& reader, const YAML::Node& value, TSchemaColumn&) const override {
        if (!value.IsNull())
            reader.Entries(value, {});
    }
    // Every bit of RowKey is placed in the value, so no two rows share a value.
    bool Distinct(const TSchemaColumn&) const override { return true; }

    void SqlType(const TSchemaColumn&, TTableColumn& sql) const override {
        sql.type = TColumnType::Uuid;
    }
    bool Cell(const TCell& cell, std::string& out) const override {
        // 64 bits that differ for every row and 58 drawn ones, laid out as
        // a version 4 UUID.
        const std::uint64_t distinct = cell.RowKey();
        Random& random = cell.Draws();
        const std::uint64_t drawn = random.Next();
        const std::uint64_t more = random.Next();
        std::uint8_t bytes[16];
        // Bytes 0 to 5 take the top 48 bits of RowKey; bytes 10 and 11 take its low 16.
        for (int i = 0; i < 6; ++i)
            bytes[i] = static_cast<std::uint8_t>(distinct >> (56 - 8 * i));
        // The high nibble 4 marks version 4 over four drawn bits. Byte 8's top bits 10 mark the
        // variant over six drawn bits.
        bytes[6] = static_cast<std::uint8_t>(0x40 | (drawn & 0x0f));
        bytes[7] = static_cast<std::uint8_t>(drawn >> 8);
        bytes[8] = static_cast<std::uint8_t>(0x80 | ((drawn >> 16) & 0x3f));
        bytes[9] = static_cast<std::uint8_t>(drawn >> 24);
        bytes[10] = static_cast<std::uint8_t>(distinct >> 8);
        bytes[11] = static_cast<std::uint8_t>(distinct);
        // Bytes 12 to 15 take the low 32 bits of the second draw.
        for (int i = 12; i < 16; ++i)
            bytes[i] = static_cast<std::uint8_t>(more >> (8 * (i - 12)));
        constexpr char Hex[] = "0123456789abcdef";
        for (int i = 0; i < 16; ++i) {
            // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 hex layout.
            if (i == 4 || i == 6 || i == 8 || i == 10)
                out += '-';
            out += Hex[bytes[i] >> 4];
            out += Hex[bytes[i] & 0x0f];
        }
        return true;
    }
};

} // namespace

const TColumnKind& UuidKind() {
    static const TUuidKind kind;
    return kind;
}

} // namespace tavrinel::engine
