/*
 * Builds JSON-RPC answers with three factories, reads a peer's answer with decode, and writes an
 * answer as one line of compact text, member by member in the fixed order jsonrpc, id, result,
 * error. Each factory fills only one of `result`, `resultText` and `error`; line writes
 * `resultText` in preference to `result` when both are set.
 */
#include "protocol/JSONRPCResponse.h"

#include "protocol/CompactJson.h"

namespace tavlen {

JSONRPCResponse JSONRPCResponse::success(std::optional<JSONValue> id, JSONValue result) {
    return JSONRPCResponse{"2.0", std::move(id), std::move(result), std::nullopt, std::nullopt};
}

JSONRPCResponse JSONRPCResponse::successText(std::optional<JSONValue> id, std::string resultText) {
    return JSONRPCResponse{"2.0", std::move(id), std::nullopt, std::nullopt, std::move(resultText)};
}

JSONRPCResponse JSONRPCResponse::failure(std::optional<JSONValue> id, std::int64_t code, std::string message) {
    return JSONRPCResponse{"2.0", std::move(id), std::nullopt, JSONRPCError{code, std::move(message)}, std::nullopt};
}

std::optional<JSONRPCResponse> JSONRPCResponse::decode(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    JSONRPCResponse response;
    const auto version = json.find("jsonrpc");
    if (version == json.end() || !version->is_string()) return std::nullopt;
    response.jsonrpc = version->get<std::string>();

    if (auto id = JSONValue::fromMember(json, "id")) {
        // A present id that is not an integer rejects the whole answer, because the client's
        // request ids are integers. JSONValue already turns 1.0 into the integer 1, so such an id
        // is accepted.
        if (!id->asInt()) return std::nullopt;
        response.id = std::move(id);
    }
    response.result = JSONValue::fromMember(json, "result");
    if (const auto error = JSONValue::fromMember(json, "error")) {
        const auto* code = error->member("code");
        const auto* message = error->member("message");
        // The answer is refused if the error lacks either member, if its code is no whole number
        // within 64 bits, or if its message is not a text. Any other members of the error are
        // ignored.
        if (!code || !code->asInt() || !message || !message->asString()) return std::nullopt;
        response.error = JSONRPCError{*code->asInt(), *message->asString()};
    }
    return response;
}

std::string JSONRPCResponse::line(const std::optional<std::string>& idText) const {
    std::string out = R"({"jsonrpc":)";
    CompactJson::appendString(out, jsonrpc);
    // `idText` wins over `id`. With neither set, no id member is written at all, which is
    // different from "id":null.
    if (idText || id) {
        out += R"(,"id":)";
        if (idText) {
            out += *idText;
        } else {
            CompactJson::append(out, *id);
        }
    }
    if (resultText) {
        out += R"(,"result":)";
        out += *resultText;
    } else if (result) {
        out += R"(,"result":)";
        CompactJson::append(out, *result);
    }
    if (error) {
        out += R"(,"error":{"code":)";
        CompactJson::append(out, JSONValue(error->code));
        out += R"(,"message":)";
        CompactJson::appendString(out, error->message);
        out.push_back('}');
    }
    out.push_back('}');
    return out;
}

}  // namespace tavlen
