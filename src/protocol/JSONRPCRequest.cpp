#include "protocol/JSONRPCRequest.h"

namespace tavlen {
namespace {

std::optional<JSONValue> optionalMember(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return std::nullopt;
    return JSONValue::fromJson(*found);
}

}  // namespace

std::optional<JSONRPCRequest> JSONRPCRequest::fromJson(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    const auto jsonrpc = json.find("jsonrpc");
    const auto method = json.find("method");
    if (jsonrpc == json.end() || !jsonrpc->is_string() || method == json.end() || !method->is_string()) {
        return std::nullopt;
    }
    return JSONRPCRequest{jsonrpc->get<std::string>(), idOf(json), method->get<std::string>(),
                          optionalMember(json, "params")};
}

std::optional<JSONValue> JSONRPCRequest::idOf(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    return optionalMember(json, "id");
}

}  // namespace tavlen
