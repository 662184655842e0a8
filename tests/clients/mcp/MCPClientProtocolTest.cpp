#include "clients/mcp/MCPClientProtocol.h"
#include "clients/mcp/MCPError.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace tavlen {
namespace {

JSONRPCResponse answer(const std::string& members) {
    const auto json = nlohmann::json::parse(R"({"jsonrpc":"2.0","id":1)" + members + "}");
    return *JSONRPCResponse::decode(json);
}

std::optional<JSONValue> result(const std::string& json) { return JSONValue::fromJson(nlohmann::json::parse(json)); }

TEST(MCPClientProtocolTest, RequestLinesAreOneCompactLine) {
    const auto line = MCPClientProtocol::requestLine(12, "initialize", MCPClientProtocol::initializeParams);
    EXPECT_EQ(line,
              R"({"jsonrpc":"2.0","id":12,"method":"initialize","params":{"protocolVersion":"2024-11-05",)"
              R"("capabilities":{},"clientInfo":{"name":"tavlen","version":"0.2.0"}}})");
    EXPECT_TRUE(nlohmann::json::accept(line));
}

TEST(MCPClientProtocolTest, MessageTextsCannotBreakTheRequest) {
    const struct {
        std::vector<MCPMessage> messages;
        std::string expected;
    } cases[] = {
        {{}, R"({"messages":[],"maxTokens":4096})"},
        {{{"user", "a\nb"}, {"assistant", "c\r\td"}},
         R"({"messages":[{"role":"user","content":"a\nb"},{"role":"assistant","content":"c\r\td"}],"maxTokens":4096})"},
        {{{"user", "\\\""}}, R"({"messages":[{"role":"user","content":"\\\""}],"maxTokens":4096})"},
        // Left raw, these would make the line invalid JSON.
        {{{"us\"er", std::string("\x01 \x1f", 3)}},
         R"({"messages":[{"role":"us\"er","content":"\u0001 \u001f"}],"maxTokens":4096})"},
        {{{"user", "日本語 / ok"}}, R"({"messages":[{"role":"user","content":"日本語 / ok"}],"maxTokens":4096})"},
    };
    for (const auto& c : cases) {
        const auto params = MCPClientProtocol::samplingParams(c.messages);
        EXPECT_EQ(params, c.expected);
        EXPECT_TRUE(nlohmann::json::accept(params)) << params;
    }
    try {
        MCPClientProtocol::samplingParams({{"user", "\xff"}});
        FAIL() << "text that is not UTF-8 was sent";
    } catch (const MCPError& error) {
        EXPECT_EQ(error, MCPError::encodingError());
    }
}

TEST(MCPClientProtocolTest, CapabilitiesOfTheGreeting) {
    using Tools = MCPServerCapabilities::ToolCapabilities;
    const struct {
        const char* result;
        std::optional<MCPServerCapabilities> expected;
    } cases[] = {
        {R"({"capabilities":{"tools":{"listChanged":true}}})", MCPServerCapabilities{Tools{true}}},
        {R"({"capabilities":{"tools":{"listChanged":"true"}}})", MCPServerCapabilities{Tools{true}}},
        {R"({"capabilities":{"tools":{"listChanged":1}}})", MCPServerCapabilities{Tools{false}}},
        {R"({"capabilities":{"tools":{}}})", MCPServerCapabilities{Tools{false}}},
        {R"({"capabilities":{"tools":true}})", MCPServerCapabilities{}},
        {R"({"capabilities":{}})", MCPServerCapabilities{}},
        // Nothing said about capabilities: the earlier ones stay.
        {R"({"protocolVersion":"2024-11-05"})", std::nullopt},
        {R"({"capabilities":[]})", std::nullopt},
        {R"("ok")", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(MCPClientProtocol::capabilities(result(c.result)), c.expected) << c.result;
    EXPECT_EQ(MCPClientProtocol::capabilities(std::nullopt), std::nullopt);
}

TEST(MCPClientProtocolTest, MessageTextOfEveryAnswerShape) {
    const struct {
        const char* members;
        std::string expected;
    } cases[] = {
        {R"(,"result":"plain text")", "plain text"},
        {R"(,"result":{"content":["one ","two",3,{"type":"text","text":"x"}]})", "one two"},
        {R"(,"result":{"content":[{"type":"text","text":"x"}]})", ""},
        {R"(,"result":{"content":"text"})", ""},
        // The shape sampling servers answer with: one text object.
        {R"(,"result":{"role":"assistant","content":{"type":"text","text":"答え"},"model":"m"})", "答え"},
        {R"(,"result":{"content":{"type":"image","data":"..."}})", ""},
        {R"(,"result":42)", ""},
        {R"(,"result":"kept","error":{"code":1,"message":"ignored"})", "kept"},
    };
    for (const auto& c : cases) EXPECT_EQ(MCPClientProtocol::messageText(answer(c.members)), c.expected) << c.members;

    try {
        MCPClientProtocol::messageText(answer(R"(,"error":{"code":-32601,"message":"Method not found"})"));
        FAIL();
    } catch (const MCPError& error) {
        EXPECT_EQ(error, MCPError::serverError("Method not found"));
        EXPECT_STREQ(error.what(), "Method not found");
    }
    try {
        MCPClientProtocol::messageText(answer(""));
        FAIL();
    } catch (const MCPError& error) {
        EXPECT_EQ(error, MCPError::invalidResponse());
    }
}

TEST(MCPClientProtocolTest, ToolsKeepWhatIsUsableInTheServersOrder) {
    const auto tools = MCPClientProtocol::tools(answer(R"(,"result":{"tools":[
        {"name":"zeta","description":"last letter","inputSchema":{"type":"object",
            "properties":{"mode":{"type":"string","enum":["a",1,"b"]},"n":{"description":"count"},
                          "flag":{"enum":[]},"skipped":"text"},
            "required":["mode",2]}},
        {"description":"no name"}, {"name":7}, {}, "text",
        {"name":"alpha","description":5,"inputSchema":{}},
        {"name":"beta","inputSchema":{"type":"array","properties":{"x":1},"required":[]}},
        {"name":"gamma","inputSchema":"object"}]})"));

    MCPToolDefinition zeta{"zeta", "zeta", "last letter", ToolParameter{}};
    zeta.inputSchema->properties = std::map<std::string, ToolParameter::PropertySchema>{
        {"mode", ToolParameter::PropertySchema{"string", std::nullopt, std::vector<std::string>{"a", "b"}}},
        {"n", ToolParameter::PropertySchema{"string", "count", std::nullopt}},
        {"flag", ToolParameter::PropertySchema{"string", std::nullopt, std::vector<std::string>{}}},
    };
    zeta.inputSchema->required = std::vector<std::string>{"mode"};
    const std::vector<MCPToolDefinition> expected = {
        zeta,
        {"alpha", "alpha", std::nullopt, ToolParameter{}},
        {"beta", "beta", std::nullopt, ToolParameter{"array", std::nullopt, std::nullopt}},
        {"gamma", "gamma", std::nullopt, std::nullopt},
    };
    EXPECT_EQ(tools, expected);

    for (const char* members : {R"(,"result":{"tools":{}})", R"(,"result":{"tools":"none"})", R"(,"result":[])",
                                R"(,"result":{})", R"(,"error":{"code":-32601,"message":"Method not found"})", ""})
        EXPECT_TRUE(MCPClientProtocol::tools(answer(members)).empty()) << members;
}

TEST(MCPClientProtocolTest, RequestsOfTheServerAreRefused) {
    EXPECT_EQ(MCPClientProtocol::methodNotFound(7),
              R"({"jsonrpc":"2.0","id":7,"error":{"code":-32601,"message":"Method not found"}})");
    EXPECT_EQ(MCPClientProtocol::methodNotFound("r-1"),
              R"({"jsonrpc":"2.0","id":"r-1","error":{"code":-32601,"message":"Method not found"}})");
}

TEST(MCPClientProtocolTest, RecordsCodeAsObjectsKeyedByFieldNames) {
    MCPToolDefinition tool{"t", "t", "d", ToolParameter{}};
    tool.inputSchema->properties = std::map<std::string, ToolParameter::PropertySchema>{
        {"p", ToolParameter::PropertySchema{"string", "x", std::vector<std::string>{}}}};
    const nlohmann::json json = tool;
    EXPECT_EQ(json, nlohmann::json::parse(R"({"id":"t","name":"t","description":"d",
        "inputSchema":{"type":"object","properties":{"p":{"type":"string","description":"x","enum":[]}}}})"));
    EXPECT_EQ(json.get<MCPToolDefinition>(), tool);

    const MCPServerCapabilities capabilities{MCPServerCapabilities::ToolCapabilities{false}};
    EXPECT_EQ(nlohmann::json(capabilities), nlohmann::json::parse(R"({"tools":{"listChanged":false}})"));
    EXPECT_EQ(nlohmann::json(capabilities).get<MCPServerCapabilities>(), capabilities);
    EXPECT_EQ(nlohmann::json(MCPServerCapabilities{}), nlohmann::json::object());
    EXPECT_EQ(nlohmann::json(MCPMessage{"user", "hi"}).get<MCPMessage>(), (MCPMessage{"user", "hi"}));
}

}  // namespace
}  // namespace tavlen
