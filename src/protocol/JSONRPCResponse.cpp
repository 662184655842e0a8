#include "protocol/JSONRPCResponse.h"

#include <nlohmann/json.hpp>

namespace tavlen {
namespace {

// The member `key`, or none when it is absent or null.
std::optional<JSONValue> optionalMember(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return std::nullopt;
    return JSONValue::fromJson(*found);
}

}  // namespace

std::optional<JSONRPCResponse> JSONRPCResponse::decode(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    JSONRPCResponse response;
    const auto version = json.find("jsonrpc");
    if (version == json.end() || !version->is_string()) return std::nullopt;
    response.jsonrpc = version->get<std::string>();

    if (const auto id = optionalMember(json, "id")) {
        const auto* integer = id->asInt();
        if (!integer) return std::nullopt;
        response.id = *integer;
    }
    response.result = optionalMember(json, "result");
    if (const auto error = optionalMember(json, "error")) {
        const auto* code = error->member("code");
        const auto* message = error->member("message");
        if (!code || !code->asInt() || !message || !message->asString()) return std::nullopt;
        response.error = JSONRPCError{*code->asInt(), *message->asString()};
    }
    return response;
}

}  // namespace tavlen
