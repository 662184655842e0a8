/*
 * Turns one parsed line into a request after checking that "jsonrpc" and "method" are texts, and
 * lifts "id" and "params" through JSONValue::fromMember, so an explicit null member reads the same
 * as a missing one.
 */
#include "protocol/JSONRPCRequest.h"

namespace tavlen {

std::optional<JSONRPCRequest> JSONRPCRequest::fromJson(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    const auto jsonrpc = json.find("jsonrpc");
    const auto method = json.find("method");
    if (jsonrpc == json.end() || !jsonrpc->is_string() || method == json.end() || !method->is_string()) {
        return std::nullopt;
    }
    return JSONRPCRequest{jsonrpc->get<std::string>(), idOf(json), method->get<std::string>(),
                          JSONValue::fromMember(json, "params")};
}

// Asks nothing of "jsonrpc" or "method", so an id can be read from a line that fromJson refuses.
std::optional<JSONValue> JSONRPCRequest::idOf(const nlohmann::json& json) { return JSONValue::fromMember(json, "id"); }

}  // namespace tavlen
