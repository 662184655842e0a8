// The client against MCP servers it did not write: the reference servers from npm
// (tests/peers, installed by scripts/setup) and tavlen's own server mode.
#include "clients/mcp/MCPClientActor.h"
#include "clients/mcp/MCPError.h"
#include "clients/mcp/MCPToolNames.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace tavlen {
namespace {

using testing::ScopedXdgHome;
using testing::TempDir;

const std::filesystem::path node = TAVLEN_NODE;
const std::filesystem::path peers = TAVLEN_PEERS_DIR;

std::string serverScript(const std::string& package) {
    return (peers / "node_modules/@modelcontextprotocol" / package / "dist/index.js").string();
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// What every server without sampling does with a conversation: refuse it by an error answer.
void expectSamplingRefused(MCPClientActor& actor) {
    try {
        actor.performSendMessage({{"user", "hello"}});
        ADD_FAILURE() << "the server answered a conversation";
    } catch (const MCPError& error) {
        EXPECT_EQ(error.kind(), MCPError::Kind::serverError);
        EXPECT_FALSE(error.text().empty());
    }
}

TEST(MCPClientPeersTest, ReferenceServersFromNpm) {
    if (!std::filesystem::exists(node)) GTEST_SKIP() << "no Node.js to run the reference servers";
    TempDir files;
    const struct {
        std::string package;
        std::vector<std::string> arguments;
        std::vector<std::string> someTools;
    } cases[] = {
        {"server-everything", {}, {"echo", "get-sum"}},
        {"server-filesystem", {files.path().string()}, {"read_text_file", "list_directory", "write_file"}},
    };
    MCPClientActor actor;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.package);
        ASSERT_TRUE(std::filesystem::exists(serverScript(c.package))) << "run scripts/setup";
        auto arguments = c.arguments;
        arguments.insert(arguments.begin(), serverScript(c.package));

        const auto capabilities = actor.performConnect(node.string(), arguments);
        ASSERT_TRUE(capabilities.tools);
        EXPECT_EQ(capabilities.tools->listChanged, true);
        EXPECT_TRUE(actor.isConnected());

        const auto tools = actor.performListTools();
        for (const auto& name : c.someTools) EXPECT_TRUE(contains(namesOf(tools), name)) << name;
        for (const auto& tool : tools) {
            EXPECT_EQ(tool.id, tool.name);
            ASSERT_TRUE(tool.inputSchema);
            EXPECT_EQ(tool.inputSchema->type, "object");
        }
        expectSamplingRefused(actor);

        // A new connection goes on counting where the old one stopped.
        const auto next = actor.nextRequestId();
        actor.performDisconnect();
        EXPECT_FALSE(actor.isConnected());
        actor.performConnect(node.string(), arguments);
        EXPECT_EQ(actor.performListTools().size(), tools.size());
        EXPECT_EQ(actor.nextRequestId(), next + 2);
    }
    actor.performDisconnect();
}

TEST(MCPClientPeersTest, TheEchoToolOfTheReferenceServerIsDescribed) {
    if (!std::filesystem::exists(node)) GTEST_SKIP() << "no Node.js to run the reference servers";
    MCPClientActor actor;
    actor.performConnect(node.string(), {serverScript("server-everything")});
    const auto tools = actor.performListTools();
    const auto echo = std::find_if(tools.begin(), tools.end(), [](const auto& tool) { return tool.name == "echo"; });
    ASSERT_NE(echo, tools.end());
    EXPECT_EQ(echo->description, "Echoes back the input string");
    ASSERT_TRUE(echo->inputSchema && echo->inputSchema->properties);
    EXPECT_EQ(echo->inputSchema->properties->at("message"),
              (ToolParameter::PropertySchema{"string", "Message to echo", std::nullopt}));
    EXPECT_EQ(echo->inputSchema->required, std::vector<std::string>{"message"});
}

TEST(MCPClientPeersTest, TavlensOwnServerMode) {
    ScopedXdgHome home;  // the server's files and settings stay in the test's folders
    TempDir vault;
    const struct {
        std::vector<std::string> arguments;
        std::size_t tools;
    } cases[] = {
        {{"--mcp"}, 6},
        {{"--mcp", "--vault-path", vault.path().string()}, 16},
    };
    MCPClientActor actor;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.size());
        const auto capabilities = actor.performConnect(TAVLEN_EXECUTABLE, c.arguments);
        EXPECT_TRUE(capabilities.tools);
        const auto tools = actor.performListTools();
        EXPECT_EQ(tools.size(), c.tools);
        EXPECT_TRUE(contains(namesOf(tools), "get_tasks"));
        expectSamplingRefused(actor);
    }
}

}  // namespace
}  // namespace tavlen
