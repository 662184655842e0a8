#pragma once

#include "model/Json.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavlen {

// The JSON Schema of a tool's argument object: sent to the chat service as it is, listed by
// the MCP server, and what the MCP client keeps of another server's tools.
struct ToolParameter {
    // The schema of one argument: a tree of any depth through `items` and `properties`.
    // A value never changes once built, so copies share their nodes.
    class PropertySchema {
    public:
        using Properties = std::map<std::string, PropertySchema>;

        explicit PropertySchema(std::string type, std::optional<std::string> description = std::nullopt,
                                std::optional<std::vector<std::string>> enumValues = std::nullopt,
                                std::optional<PropertySchema> items = std::nullopt,
                                std::optional<Properties> properties = std::nullopt,
                                std::optional<std::vector<std::string>> required = std::nullopt);

        const std::string& type() const;
        const std::optional<std::string>& description() const;
        const std::optional<std::vector<std::string>>& enumValues() const;  // "enum"
        const std::optional<PropertySchema>& items() const;
        const std::optional<Properties>& properties() const;
        const std::optional<std::vector<std::string>>& required() const;

        bool operator==(const PropertySchema& other) const;

        // Flat: "type", then "description", "enum", "items", "properties", "required",
        // each only when present.
        Json toJson() const;
        // "type" is required; throws JsonError otherwise or for a wrong JSON type.
        static PropertySchema fromJson(const Json& json);

    private:
        struct Node;
        std::shared_ptr<const Node> node_;
    };
    using Properties = PropertySchema::Properties;

    std::string type = "object";  // the tools' argument object
    std::optional<Properties> properties = std::nullopt;
    std::optional<std::vector<std::string>> required = std::nullopt;

    bool operator==(const ToolParameter&) const = default;

    // "type", "properties", "required", the last two only when present; properties in
    // the order of their names.
    Json toJson() const;
    static ToolParameter fromJson(const Json& json);
};

}  // namespace tavlen
