#pragma once

// Checks what ties a schema's tables together (SchemaFile.h: CheckSchema);
// the column kinds ask it about the columns they refer to.

#include "Schema.h"

#include <string>
#include <vector>

namespace tavrinel::engine {

class TSchemaCheck {
public:
    explicit TSchemaCheck(const TSchema& schema) : schema_(schema) {}

    void Check() const;

    [[noreturn]] void Fail(TSchemaMark mark, const std::string& message) const;
    // The column a ref column of `table` refers to, refused when missing.
    const TSchemaColumn& Target(const TSchemaTable& table, const TSchemaColumn& column) const;

private:
    void CheckTable(const TSchemaTable& table) const;
    const TSchemaColumn& ParentRef(const TSchemaTable& table, const std::string& name,
                                   TSchemaMark mark, const std::string& key) const;
    void CheckLinks(const TSchemaTable& table, const TSchemaColumn& column) const;
    void CheckAfter(const TSchemaTable& table, const TSchemaColumn& column,
                    const std::string& parentTable) const;
    void CheckAfterChain(const TSchemaTable& table, const TSchemaColumn& column) const;
    void CheckKey(const TSchemaColumn& column) const;
    void CheckCycles(const TSchemaTable& table, std::vector<std::string> path) const;

    const TSchema& schema_;
};

} // namespace tavrinel::engine
