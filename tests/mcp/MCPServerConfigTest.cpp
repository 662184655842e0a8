/*
 * Checks where MCPServerConfig::parse finds the vault path: first on the command line, then in the
 * preferences file, with relative paths made absolute against the working folder. Each case runs
 * in a fresh McpHome and captures the one notice written to standard error. Each case also checks
 * that the task and session paths lie under the home's data folder whatever the vault.
 */
#include "McpHome.h"
#include "mcp/config/MCPServerConfig.h"

#include <gtest/gtest.h>

namespace tavlen::testing {
namespace {

struct ConfigCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* preferences;  // null: no preferences file
    // nullopt means no path is expected. The empty string is a separate outcome, kept when an
    // empty command-line value finds no usable path in the preferences.
    std::optional<std::string> vault;
};

TEST(MCPServerConfig, FindsTheVaultOnTheCommandLineThenInThePreferences) {
    const auto here = std::filesystem::current_path();
    // Later --vault-path pairs replace earlier ones, and a value spelled like the option is still
    // taken as a relative path. An option with nothing after it, or an empty value, defers to the
    // preferences; a key holding no string gives no path.
    const ConfigCase cases[] = {
        {"last pair wins", {"tavlen", "--mcp", "--vault-path", "/a", "--vault-path", "/b"}, nullptr, "/b"},
        {"a value that reads like the option",
         {"tavlen", "--vault-path", "--vault-path"},
         nullptr,
         (here / "--vault-path").string()},
        {"a relative value in the preferences",
         {"tavlen"},
         R"({"obsidian_vault_path":"notes/vault"})",
         (here / "notes/vault").string()},
        {"command line over preferences",
         {"tavlen", "--vault-path", "/cli"},
         R"({"obsidian_vault_path":"/pref"})",
         "/cli"},
        {"option last gives no value", {"tavlen", "--vault-path"}, R"({"obsidian_vault_path":"/pref"})", "/pref"},
        {"empty value asks the preferences",
         {"tavlen", "--vault-path", ""},
         R"({"obsidian_vault_path":"/pref"})",
         "/pref"},
        {"empty value without preferences", {"tavlen", "--vault-path", ""}, nullptr, ""},
        {"empty value, preferences without the key", {"tavlen", "--vault-path", ""}, R"({"other":1})", std::nullopt},
        {"empty value, unreadable preferences", {"tavlen", "--vault-path", ""}, "{not json", ""},
        {"a value of another kind", {"tavlen"}, R"({"obsidian_vault_path":42})", std::nullopt},
        {"nothing anywhere", {"tavlen", "--mcp"}, nullptr, std::nullopt},
        {"no arguments at all", {}, R"({"obsidian_vault_path":"/pref"})", "/pref"},
    };
    for (const auto& testCase : cases) {
        McpHome home;
        if (testCase.preferences) McpHome::writeFile(home.preferencesFile(), testCase.preferences);
        ::testing::internal::CaptureStderr();
        const auto config = MCPServerConfig::parse(testCase.arguments);
        const auto notice = ::testing::internal::GetCapturedStderr();

        EXPECT_EQ(config.vaultPath, testCase.vault) << testCase.name;
        // Only a non-empty path counts as a vault, so nullopt and the empty string both bring the
        // warning.
        const bool found = testCase.vault && !testCase.vault->empty();
        EXPECT_EQ(config.hasVault(), found) << testCase.name;
        EXPECT_EQ(notice, found ? "MCP: vault path detected: " + *testCase.vault + "\n"
                                : "MCP: warning - no Obsidian vault path found. Obsidian tools will be unavailable.\n")
            << testCase.name;
        EXPECT_EQ(config.tasksPath, (home.root().path() / "data" / "tasks.json").string());
        EXPECT_EQ(config.sessionRecordsPath,
                  (home.root().path() / "data" / "tavlen" / "session_records.json").string());
        // Reading the preferences never writes them.
        if (testCase.preferences) {
            EXPECT_EQ(McpHome::readFile(home.preferencesFile()), testCase.preferences) << testCase.name;
        } else {
            EXPECT_FALSE(std::filesystem::exists(home.preferencesFile())) << testCase.name;
        }
    }
}

}  // namespace
}  // namespace tavlen::testing
