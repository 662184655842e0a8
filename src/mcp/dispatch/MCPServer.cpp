#include "mcp/dispatch/MCPServer.h"

#include "base/BoundedJson.h"
#include "base/Utf8.h"
#include "mcp/tools/MCPAllTools.h"
#include "mcp/tools/MCPExecuteTool.h"
#include "mcp/types/MCPRequestNumbers.h"
#include "protocol/CompactJson.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace tavlen {
namespace {

constexpr const char* protocolVersion = "2024-11-05";
constexpr const char* serverName = "tavlen";
constexpr const char* serverVersion = "0.3.0";

// Whether `text` is an integer written without fraction or exponent that a 64-bit integer
// cannot hold; the reader rounds such a number, and -2^63-1 would read as a whole -2^63.
bool integerBeyond64Bits(std::string_view text) {
    std::int64_t value = 0;
    const auto* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return stop == end && error == std::errc::result_out_of_range;
}

// The response as one line. A whole number id within 64 bits goes back as that whole
// number; any other number id goes back as the text it came in, which a value read from it
// could not keep (10^30 would come back as 1e+30).
std::string lineOf(const JSONRPCResponse& response, const std::optional<std::string>& idText = std::nullopt) {
    const bool valueKeepsID =
        !response.id || response.id->isNull() || (idText && response.id->asInt() && !integerBeyond64Bits(*idText));
    return response.line(valueKeepsID ? std::nullopt : idText) + "\n";
}

// The result of "tools/list", {"tools":[...]}, written a tool at a time: held as values
// whole, it was most of the memory and the work of a server's start. The members of each
// object come in the order of their keys, as in every answer.
std::string toolListText(const std::vector<const ToolDefinition*>& tools) {
    std::string out = R"({"tools":[)";
    bool first = true;
    for (const auto* tool : tools) {
        if (!first) out.push_back(',');
        first = false;
        out += R"({"description":)";
        CompactJson::appendString(out, tool->description);
        out += R"(,"inputSchema":)";
        CompactJson::append(out, JSONValue::fromJson(tool->parameters.toJson()));
        out += R"(,"name":)";
        CompactJson::appendString(out, tool->name);
        out.push_back('}');
    }
    out += "]}";
    return out;
}

}  // namespace

MCPServer::MCPServer(MCPServerConfig config, std::stop_token stop)
    : config_(std::move(config)),
      toolContext_(MCPToolContext::current(config_, std::move(stop))),
      tools_(MCPOfferedTools(config_.hasVault())) {}

std::optional<std::string> MCPServer::answerLine(std::string_view line) {
    if (line.empty()) return std::nullopt;
    try {
        // Bytes that are not UTF-8 become U+FFFD, so such a request is still answered. Member
        // order is not kept: requests are read into sorted maps, which insert in log time.
        const auto text = Utf8::makeValid(line);
        const auto numbers = MCPRequestNumbers::scan(text);
        const auto parsed = BoundedJson::parse<nlohmann::json>(numbers.inRange ? *numbers.inRange : text);
        if (!parsed) {
            if (parsed.failure() == BoundedJson::Failure::tooDeep) {
                std::fputs("MCP: a request nested too deeply was dropped\n", stderr);
                return std::nullopt;
            }
            return lineOf(JSONRPCResponse::failure(JSONValue(), JSONRPCError::parseError, "Parse error"));
        }
        const auto request = JSONRPCRequest::fromJson(parsed.value());
        if (!request) {
            auto id = JSONRPCRequest::idOf(parsed.value());
            if (!id) return std::nullopt;
            return lineOf(JSONRPCResponse::failure(std::move(id), JSONRPCError::invalidRequest, "Invalid Request"),
                          numbers.idText);
        }
        const auto response = handleRequest(*request);
        if (!request->id) return std::nullopt;
        return lineOf(response, numbers.idText);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "MCP: a request line could not be answered: %s\n", error.what());
        return std::nullopt;
    }
}

std::string MCPServer::answerTooLongLine(std::size_t limit) {
    return lineOf(JSONRPCResponse::failure(JSONValue(), JSONRPCError::parseError,
                                           "Parse error: line longer than " + std::to_string(limit) + " bytes"));
}

JSONRPCResponse MCPServer::handleRequest(const JSONRPCRequest& request) {
    if (!request.id) return JSONRPCResponse{};
    try {
        return dispatch(request);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "MCP: %s failed: %s\n", Utf8::makeValid(request.method).c_str(), error.what());
    } catch (...) {
        std::fprintf(stderr, "MCP: %s failed\n", Utf8::makeValid(request.method).c_str());
    }
    return JSONRPCResponse::failure(request.id, JSONRPCError::internalError, "Internal error");
}

JSONRPCResponse MCPServer::dispatch(const JSONRPCRequest& request) {
    using Object = JSONValue::Object;
    if (request.method == "initialize") {
        return JSONRPCResponse::success(
            request.id, Object{{"protocolVersion", protocolVersion},
                               {"capabilities", Object{{"tools", Object{}}}},
                               {"serverInfo", Object{{"name", serverName}, {"version", serverVersion}}}});
    }
    if (request.method == "tools/list") return JSONRPCResponse::successText(request.id, toolListText(tools_));
    if (request.method == "tools/call") return callTool(request);
    if (request.method == "ping") return JSONRPCResponse::success(request.id, Object{});
    return JSONRPCResponse::failure(request.id, JSONRPCError::methodNotFound, "Method not found: " + request.method);
}

JSONRPCResponse MCPServer::callTool(const JSONRPCRequest& request) {
    const auto* params = request.params ? request.params->asObject() : nullptr;
    const auto name = params ? params->find("name") : JSONValue::Object::const_iterator{};
    if (!params || name == params->end() || !name->second.asString()) {
        return JSONRPCResponse::failure(request.id, JSONRPCError::invalidParams, "Invalid params: name required");
    }
    // Missing or null arguments are none; arguments of another kind are refused, not ignored.
    static const JSONValue::Object noArguments;
    const auto arguments = params->find("arguments");
    const bool given = arguments != params->end() && !arguments->second.isNull();
    if (given && !arguments->second.asObject()) {
        return JSONRPCResponse::failure(request.id, JSONRPCError::invalidParams,
                                        "Invalid params: arguments must be an object");
    }
    const auto* args = given ? arguments->second.asObject() : &noArguments;

    const auto& toolName = *name->second.asString();
    const auto result = MCPExecuteTool(toolName, *args, toolContext_);
    if (!result) return JSONRPCResponse::failure(request.id, JSONRPCError::invalidParams, "Unknown tool: " + toolName);
    return JSONRPCResponse::success(request.id, result->toJson());
}

}  // namespace tavlen
