#pragma once

#include "protocol/JSONValue.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace tavlen {

// One JSON-RPC request or notification as a client sends it.
struct JSONRPCRequest {
    std::string jsonrpc;          // read but not examined
    std::optional<JSONValue> id;  // absent when missing or null: a notification
    std::string method;
    std::optional<JSONValue> params;  // absent when missing or null

    // None unless `json` is an object with text members "jsonrpc" and "method".
    static std::optional<JSONRPCRequest> fromJson(const nlohmann::json& json);
    // The id of `json`, request or not: none when it is no object or has no id or a null one.
    static std::optional<JSONValue> idOf(const nlohmann::json& json);
};

}  // namespace tavlen
