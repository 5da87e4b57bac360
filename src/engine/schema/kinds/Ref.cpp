// ref: the value of a column of another table, in a parent row picked
// uniformly, by a Zipf law (pick: zipf), once each (unique: true), as
// another ref column of the row picked it (same_as), or never the row
// another one picked (distinct_from). The run picks the row.

#include "Kind.h"
#include "engine/schema/SchemaReader.h"

namespace tavrinel::engine {

namespace {

class TRefKind final : public TColumnKind {
public:
    void Read(const TSchemaReader& reader, const YAML::Node& value,
              TSchemaColumn& column) const override {
        const std::string target = reader.Scalar(value, "ref");
        const std::size_t dot = target.find('.');
        if (dot == std::string::npos)
            reader.Fail(value, "ref must name TABLE.COLUMN");
        column.refTable = target.substr(0, dot);
        column.refColumn = target.substr(dot + 1);
    }
    bool Takes(std::string_view key) const override {
        return key == "pick" || key == "same_as" || key == "distinct_from";
    }
    bool Refers() const override { return true; }
    std::optional<std::string> UniqueRefusal(const TSchema& schema,
                                             const TSchemaColumn& column) const override {
        if (!column.sameAs.empty() || column.zipf)
            return "unique: true on a ref takes its own parent row, picked uniformly";
        const TSchemaColumn& target =
            *FindColumn(*FindTable(schema, column.refTable), column.refColumn);
        if (!target.key && !target.unique)
            return "unique: true on a ref needs a key or unique column to refer to";
        return std::nullopt;
    }

    // A ref's values are typed as the column it refers to in the end.
    void SqlType(const TSchemaColumn&, TTableColumn& sql) const override {
        sql.type = TColumnType::Text;
    }
    bool Cell(const TCell& cell, std::string& out) const override { return cell.ParentCell(out); }
};

} // namespace

const TColumnKind& RefKind() {
    static const TRefKind kind;
    return kind;
}

} // namespace tavrinel::engine
