/*
 * Writes tool schemas to JSON and reads them back. A PropertySchema keeps its fields in one
 * shared, immutable Node, so schemas nested under items and properties are copied by pointer.
 * toJson and fromJson recurse down that tree, and the two helpers for the "properties" member
 * serve both PropertySchema and the top-level ToolParameter.
 */
#include "protocol/ToolParameter.h"

#include "model/JsonFields.h"
#include "model/JsonLists.h"

namespace tavlen {
namespace {

using PropertySchema = ToolParameter::PropertySchema;

void writeProperties(Json& object, const std::optional<ToolParameter::Properties>& properties) {
    // An absent map writes no member, while a present empty map writes "properties":{}, so the two
    // stay distinct through a round trip.
    if (!properties) return;
    Json json = Json::object();
    for (const auto& [name, schema] : *properties) json[name] = schema.toJson();
    object["properties"] = std::move(json);
}

std::optional<ToolParameter::Properties> readProperties(const Json& object) {
    const Json& found = JsonFields::member(object, "properties");
    // A null member reads as no properties. Any other non-object is refused by the check below.
    if (found.is_null()) return std::nullopt;
    JsonFields::object(found, "properties");
    ToolParameter::Properties properties;
    // Each property goes through PropertySchema::fromJson, so one malformed nested schema fails
    // the whole read.
    for (const auto& [name, schema] : found.items()) properties.emplace(name, PropertySchema::fromJson(schema));
    return properties;
}

}  // namespace

// Holds what the accessors return. The defaulted == compares nested schemas through
// PropertySchema::operator==, so equality reaches the whole tree.
struct PropertySchema::Node {
    std::string type;
    std::optional<std::string> description;
    std::optional<std::vector<std::string>> enumValues;
    std::optional<PropertySchema> items;
    std::optional<Properties> properties;
    std::optional<std::vector<std::string>> required;

    bool operator==(const Node&) const = default;
};

PropertySchema::PropertySchema(std::string type, std::optional<std::string> description,
                               std::optional<std::vector<std::string>> enumValues, std::optional<PropertySchema> items,
                               std::optional<Properties> properties, std::optional<std::vector<std::string>> required)
    : node_(std::make_shared<const Node>(Node{std::move(type), std::move(description), std::move(enumValues),
                                              std::move(items), std::move(properties), std::move(required)})) {}

const std::string& PropertySchema::type() const { return node_->type; }
const std::optional<std::string>& PropertySchema::description() const { return node_->description; }
const std::optional<std::vector<std::string>>& PropertySchema::enumValues() const { return node_->enumValues; }
const std::optional<PropertySchema>& PropertySchema::items() const { return node_->items; }
const std::optional<PropertySchema::Properties>& PropertySchema::properties() const { return node_->properties; }
const std::optional<std::vector<std::string>>& PropertySchema::required() const { return node_->required; }

bool PropertySchema::operator==(const PropertySchema& other) const {
    // A shared node skips the deep comparison. Otherwise the fields are compared one by one, so
    // two schemas built separately with equal contents compare equal.
    return node_ == other.node_ || *node_ == *other.node_;
}

Json PropertySchema::toJson() const {
    Json json = Json::object();
    json["type"] = type();
    JsonFields::writeOptional(json, "description", description());
    JsonLists::writeOptionalArray(json, "enum", enumValues());
    // Nested items are written by the same toJson, so the code sets no limit on depth.
    if (items()) json["items"] = items()->toJson();
    writeProperties(json, properties());
    JsonLists::writeOptionalArray(json, "required", required());
    return json;
}

PropertySchema PropertySchema::fromJson(const Json& json) {
    JsonFields::object(json, "schema");
    std::optional<PropertySchema> items;
    // "items" is read first. The remaining members are read as constructor arguments, whose order
    // of evaluation C++ leaves unspecified, so which of several bad members fails first is not
    // fixed.
    if (const Json& found = JsonFields::member(json, "items"); !found.is_null()) items = fromJson(found);
    return PropertySchema(JsonFields::required<std::string>(json, "type"),
                          JsonFields::optional<std::string>(json, "description"),
                          JsonLists::optionalArray<std::string>(json, "enum"), std::move(items), readProperties(json),
                          JsonLists::optionalArray<std::string>(json, "required"));
}

Json ToolParameter::toJson() const {
    Json json = Json::object();
    // The type is written as stored, "object" by default, without any check.
    json["type"] = type;
    writeProperties(json, properties);
    JsonLists::writeOptionalArray(json, "required", required);
    return json;
}

ToolParameter ToolParameter::fromJson(const Json& json) {
    JsonFields::object(json, "parameters");
    // A braced list evaluates left to right, so a bad "type" fails before any problem in
    // "properties" or "required".
    return {JsonFields::required<std::string>(json, "type"), readProperties(json),
            JsonLists::optionalArray<std::string>(json, "required")};
}

}  // namespace tavlen
