#include "clients/openai/KeyRedaction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavlen {
namespace {

const std::string apiKey = "sk-proj-Abc123_xyz";

TEST(KeyRedactionTest, HidesTheKeyAndBearerTokensAndNothingElse) {
    struct Case {
        const char* what;
        std::string apiKey;
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"a quoted header", apiKey, "Invalid header 'Authorization: Bearer " + apiKey + "'",
         "Invalid header 'Authorization: Bearer [hidden]'"},
        {"the key wherever it stands, twice", apiKey, "{\"key\":\"" + apiKey + "\",\"again\":\"x" + apiKey + "y\"}",
         R"({"key":"[hidden]","again":"x[hidden]y"})"},
        {"another token after the scheme, in any case", apiKey, "authorization: BEARER eyJhbGciOi.J9.eyJzdWIi==, ok",
         "authorization: BEARER [hidden], ok"},
        {"a tab and several blanks", apiKey, "Bearer \t  abcdefgh12345678", "Bearer \t  [hidden]"},
        {"a short stand-in key stays in words", "none", "none of the tasks is due", "none of the tasks is due"},
        {"a short stand-in key after the scheme stays", "none", "Bearer none", "Bearer none"},
        {"but a long token after the scheme goes", "none", "Bearer sk-0123456789", "Bearer [hidden]"},
        {"a word after the scheme stays", apiKey, "use Bearer auth or Bearer token", "use Bearer auth or Bearer token"},
        {"the scheme inside a word is no scheme", apiKey, "Unbearer sk-0123456789", "Unbearer sk-0123456789"},
        {"the scheme without a token", apiKey, "Bearer", "Bearer"},
        {"the scheme glued to the token", apiKey, "Bearersk-0123456789", "Bearersk-0123456789"},
        {"no key at all", "", "Bearer sk-0123456789 and text", "Bearer [hidden] and text"},
        {"text without either", apiKey, "タスクを三件追加しました。", "タスクを三件追加しました。"},
    };
    for (const auto& c : cases) EXPECT_EQ(KeyRedaction::redacted(c.text, c.apiKey), c.shown) << c.what;
}

TEST(KeyRedactionTest, AReplyIsRedactedInItsTextAndItsCallsArguments) {
    AgentResponse reply{"鍵は " + apiKey + " です",
                        std::vector<ToolCall>{{"call_0", "function", {"add_task", R"({"title":")" + apiKey + R"("})"}}},
                        "assistant"};
    const auto shown = KeyRedaction::redacted(reply, apiKey);
    EXPECT_EQ(shown.content, "鍵は [hidden] です");
    ASSERT_TRUE(shown.toolCalls.has_value());
    EXPECT_EQ(shown.toolCalls->at(0).function.arguments, R"({"title":"[hidden]"})");
    EXPECT_EQ(shown.toolCalls->at(0).id, "call_0");
    EXPECT_EQ(shown.role, "assistant");
}

}  // namespace
}  // namespace tavlen
