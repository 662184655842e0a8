#include "protocol/JSONRPCResponse.h"

#include "base/CompactJson.h"

namespace tavlen {
namespace {

std::string dumped(const nlohmann::ordered_json& json) { return CompactJson::text(json); }

}  // namespace

JSONRPCResponse JSONRPCResponse::success(std::optional<JSONValue> id, JSONValue result) {
    return JSONRPCResponse{"2.0", std::move(id), std::move(result), std::nullopt};
}

JSONRPCResponse JSONRPCResponse::failure(std::optional<JSONValue> id, std::int64_t code, std::string message) {
    return JSONRPCResponse{"2.0", std::move(id), std::nullopt, JSONRPCError{code, std::move(message)}};
}

std::optional<JSONRPCResponse> JSONRPCResponse::decode(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    JSONRPCResponse response;
    const auto version = json.find("jsonrpc");
    if (version == json.end() || !version->is_string()) return std::nullopt;
    response.jsonrpc = version->get<std::string>();

    if (auto id = JSONValue::fromMember(json, "id")) {
        if (!id->asInt()) return std::nullopt;
        response.id = std::move(id);
    }
    response.result = JSONValue::fromMember(json, "result");
    if (const auto error = JSONValue::fromMember(json, "error")) {
        const auto* code = error->member("code");
        const auto* message = error->member("message");
        if (!code || !code->asInt() || !message || !message->asString()) return std::nullopt;
        response.error = JSONRPCError{*code->asInt(), *message->asString()};
    }
    return response;
}

nlohmann::ordered_json JSONRPCResponse::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["jsonrpc"] = jsonrpc;
    if (id) json["id"] = id->toJson();
    if (result) json["result"] = result->toJson();
    if (error) json["error"] = error->toJson();
    return json;
}

std::string JSONRPCResponse::line(const std::optional<std::string>& idText) const {
    auto json = toJson();
    if (!idText) return dumped(json);
    std::string line = R"({"jsonrpc":)" + dumped(json["jsonrpc"]) + R"(,"id":)" + *idText;
    json.erase("jsonrpc");
    json.erase("id");
    // The rest without its opening brace: its members after a comma, and the closing brace.
    const auto rest = dumped(json);
    return line + (json.empty() ? "}" : "," + rest.substr(1));
}

}  // namespace tavlen
