// field: a field of the row's person, or with `person`, of the parent row's.

#include "Kind.h"
#include "engine/model/Words.h"
#include "engine/schema/SchemaReader.h"

namespace tavrinel::engine {

namespace {

class TFieldKind final : public TColumnKind {
public:
    void Read(const TSchemaReader& reader, const YAML::Node& value,
              TSchemaColumn& column) const override {
        // The name is looked up with FieldNamed; a name it does not know fails the read, and the
        // message lists every accepted name.
        const std::string name = reader.Scalar(value, "field");
        const std::optional<TField> field = FieldNamed(name);
        if (!field)
            reader.Fail(value, "field \"" + name + "\" is unknown; accepted: " + FieldsAccepted());
        column.field = *field;
    }
    // Only `person` is taken. It lets the value come from the parent row's person instead of the
    // row's own; any other key is refused for a field column.
    bool Takes(std::string_view key) const override { return key == "person"; }
    std::optional<std::string> UniqueRefusal(const TSchema&,
                                             const TSchemaColumn& column) const override {
        // A fresh, empty set is used, so AddUniqueField can only refuse because this field's key
        // is not one that may be unique, never because it is a duplicate.
        TUniqueFields fields;
        if (!AddUniqueField(fields, InfoOf(column.field).key))
            return std::string("unique: true takes these person fields: ") + UniqueFieldsAccepted;
        return std::nullopt;
    }
    TTimeKind Time(const TSchemaColumn& column) const override {
        // Birthdate is the only field that counts as a date, so it is the only field column that
        // `after` can follow.
        return column.field == TField::Birthdate ? TTimeKind::Date : TTimeKind::None;
    }
    std::optional<TField> PersonField(const TSchemaColumn& column) const override {
        return column.field;
    }

    void SqlType(const TSchemaColumn& column, TTableColumn& sql) const override {
        // The SQL type comes from the field's own entry in the table that InfoOf reads.
        sql.type = InfoOf(column.field).sql;
    }
    bool Cell(const TCell& cell, std::string& out) const override {
        // The run supplies the person's value, so a field cell is never null.
        out += cell.PersonValue();
        return true;
    }
};

} // namespace

// A function-local static gives one instance, made on first call, which the registry holds by
// reference.
const TColumnKind& FieldKind() {
    static const TFieldKind kind;
    return kind;
}

} // namespace tavrinel::engine
