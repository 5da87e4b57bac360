#pragma once

// Reading a schema file's YAML nodes as values, each mistake named with the
// file, line and column it is at. The file's reader (SchemaFile.cpp) and the
// column kinds (kinds/) read with it.

#include "Schema.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <yaml-cpp/yaml.h>

namespace tavrinel::engine {

TSchemaMark MarkOf(const YAML::Mark& mark);
// A whole number as YAML writes it, digits perhaps grouped as 1_000_000.
std::optional<std::int64_t> WholeOf(std::string text);

class TSchemaReader {
public:
    using TEntries = std::vector<std::pair<std::string, YAML::Node>>;

    explicit TSchemaReader(const std::string& path) : path_(path) {}

    [[noreturn]] void Fail(const YAML::Node& node, const std::string& message) const;
    void RequireMap(const YAML::Node& node, const std::string& what) const;
    std::string Scalar(const YAML::Node& node, const std::string& what) const;
    // A mapping's entries, each key among `known` and given once.
    TEntries Entries(const YAML::Node& map, const std::vector<std::string>& known) const;
    std::int64_t Whole(const YAML::Node& node, const std::string& what, std::int64_t lowest,
                       std::int64_t highest) const;
    double Ratio(const YAML::Node& node, const std::string& what) const;
    bool Flag(const YAML::Node& node, const std::string& what) const;
    // A date, in days since 1970-01-01.
    std::int64_t Day(const YAML::Node& node, const std::string& what) const;

    // An option word read by the engine's settings, its message placed in the file.
    template <typename F> auto Setting(const YAML::Node& node, F read) const {
        try {
            return read();
        } catch (const TUsageError& error) {
            Fail(node, error.what());
        }
    }

private:
    const std::string& path_;
};

} // namespace tavrinel::engine
