#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace tavlen::testing {

// A JSON-RPC request `id` of `method`, with `params` unless they are null.
inline nlohmann::json rpc(int id, const std::string& method, const nlohmann::json& params = nullptr) {
    nlohmann::json message = {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}};
    if (!params.is_null()) message["params"] = params;
    return message;
}

}  // namespace tavlen::testing
