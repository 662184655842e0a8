#include "clients/openai/AgentError.h"
#include "clients/openai/AgentMessage.h"
#include "clients/openai/AgentResponse.h"
#include "clients/openai/ChatTool.h"
#include "model/JsonError.h"
#include "model/JsonText.h"
#include "protocol/ToolParameter.h"
#include "support/ToolCalls.h"

#include <gtest/gtest.h>

#include <functional>

namespace tavlen {
namespace {

using Schema = ToolParameter::PropertySchema;
using Strings = std::vector<std::string>;

using testing::call;

// An array of objects with a property of every kind and a nested required list.
ToolParameter nestedParameters() {
    return {"object",
            ToolParameter::Properties{
                {"status", Schema("string", "状態", Strings{"todo", "done"})},
                {"items", Schema("array", "YYYY/MM/DD の一覧", std::nullopt,
                                 Schema("object", std::nullopt, std::nullopt, std::nullopt,
                                        Schema::Properties{{"title", Schema("string")}, {"done", Schema("boolean")}},
                                        Strings{"title"}))},
            },
            Strings{"status"}};
}

TEST(ChatRecordsTest, JsonFormsLeaveAbsentMembersOutAndKeepEmptyLists) {
    using Type = AgentMessage::MessageType;
    using SuggestionType = AgentMessage::Suggestion::SuggestionType;
    struct Case {
        const char* what;
        Json json;
        const char* golden;
    };
    const Case cases[] = {
        {"a plain message", AgentMessage{"user", "こんにちは"}.toJson(),
         R"({"role":"user","content":"こんにちは","messageType":"normal"})"},
        {"an empty call list is written",
         AgentMessage{"assistant", std::nullopt, std::vector<ToolCall>{}, std::nullopt, Type::toolCall}.toJson(),
         R"({"role":"assistant","toolCalls":[],"messageType":"toolCall"})"},
        {"every member",
         AgentMessage{"assistant", "どれ?", std::vector{call("c1", "get_tasks", R"({"a":1})")}, "c0", Type::toolResult,
                      std::vector<AgentMessage::Suggestion>{{"a", "A", SuggestionType::multiple},
                                                            {"ok", "決定", SuggestionType::action}}}
             .toJson(),
         R"({"role":"assistant","content":"どれ?","toolCalls":[{"id":"c1","type":"function","function":)"
         R"({"name":"get_tasks","arguments":"{\"a\":1}"}}],"toolCallId":"c0","messageType":"toolResult",)"
         R"("suggestions":[{"id":"a","label":"A","type":"multiple"},{"id":"ok","label":"決定","type":"action"}]})"},
        {"a response", AgentResponse{std::nullopt, std::vector<ToolCall>{}, "assistant"}.toJson(),
         R"({"toolCalls":[],"role":"assistant"})"},
        {"a schema of its type alone", ToolParameter{"object"}.toJson(), R"({"type":"object"})"},
        {"a tool with a nested schema", ChatTool{"function", {"list", "一覧", nestedParameters()}}.toJson(),
         R"({"type":"function","function":{"name":"list","description":"一覧","parameters":{"type":"object",)"
         R"("properties":{"items":{"type":"array","description":"YYYY\/MM\/DD の一覧","items":{"type":"object",)"
         R"("properties":{"done":{"type":"boolean"},"title":{"type":"string"}},"required":["title"]}},)"
         R"("status":{"type":"string","description":"状態","enum":["todo","done"]}},"required":["status"]}}})"},
    };
    for (const auto& c : cases) EXPECT_EQ(JsonText::compact(c.json), c.golden) << c.what;
}

TEST(ChatRecordsTest, ReadingGivesBackEqualRecordsAndAbsentAndEmptyStayApart) {
    const auto parameters = nestedParameters();
    EXPECT_EQ(ToolParameter::fromJson(JsonText::parse(JsonText::compact(parameters.toJson()))), parameters);
    const auto schema = *parameters.properties->at("items").items();
    EXPECT_EQ(Schema::fromJson(schema.toJson()), schema);

    const AgentMessage withEmpty{"assistant", std::nullopt, std::vector<ToolCall>{}};
    const AgentMessage withoutCalls{"assistant"};
    EXPECT_NE(withEmpty, withoutCalls);
    EXPECT_EQ(AgentMessage::fromJson(withEmpty.toJson()), withEmpty);
    EXPECT_EQ(AgentMessage::fromJson(withoutCalls.toJson()), withoutCalls);
    // Null reads as absent.
    EXPECT_EQ(AgentMessage::fromJson(JsonText::parse(R"({"role":"user","content":null,"messageType":"normal"})")),
              AgentMessage{"user"});
    const AgentResponse response{"hi", std::vector{call("c1", "f", "{}")}, "assistant"};
    EXPECT_EQ(AgentResponse::fromJson(response.toJson()), response);
    const ChatTool tool{"function", {"list", "一覧", parameters}};
    EXPECT_EQ(ChatTool::fromJson(tool.toJson()).function, tool.function);
}

TEST(ChatRecordsTest, ReadingRefusesMissingMembersAndUnknownCases) {
    struct Case {
        const char* text;
        std::function<void(const Json&)> read;
    };
    const auto message = [](const Json& json) { AgentMessage::fromJson(json); };
    const Case cases[] = {
        {R"({"role":"user","content":"x"})", message},
        {R"({"role":"user","messageType":"tool"})", message},
        {R"({"messageType":"normal"})", message},
        {R"({"role":"user","messageType":"normal","toolCalls":{}})", message},
        {R"({"role":"user","messageType":"normal","suggestions":[{"id":"a","label":"A","type":"double"}]})", message},
        {R"({"id":"c1","type":"function","function":{"name":"f"}})",
         [](const Json& json) { ToolCall::fromJson(json); }},
        {R"({"id":"c1","type":"function"})", [](const Json& json) { ToolCall::fromJson(json); }},
        {R"({"description":"no type"})", [](const Json& json) { Schema::fromJson(json); }},
        {R"({"type":"object","properties":{"a":{"type":1}}})", [](const Json& json) { ToolParameter::fromJson(json); }},
        {R"({"content":"x"})", [](const Json& json) { AgentResponse::fromJson(json); }},
    };
    for (const auto& c : cases) EXPECT_THROW(c.read(JsonText::parse(c.text)), JsonError) << c.text;
}

TEST(ChatRecordsTest, EqualityComparesSchemasByContentAndMapsAsMaps) {
    ToolParameter::Properties forward;
    forward.emplace("a", Schema("string"));
    forward.emplace("b", Schema("integer", "n"));
    ToolParameter::Properties backward;
    backward.emplace("b", Schema("integer", "n"));
    backward.emplace("a", Schema("string"));
    EXPECT_EQ((ToolParameter{"object", forward}), (ToolParameter{"object", backward}));

    // A difference deep in the tree, and an absent list against an empty one, count.
    auto deep = [](const char* innerType) {
        return Schema("array", std::nullopt, std::nullopt,
                      Schema("array", std::nullopt, std::nullopt, Schema(innerType)));
    };
    EXPECT_EQ(deep("string"), deep("string"));
    EXPECT_NE(deep("string"), deep("integer"));
    EXPECT_NE(Schema("string", std::nullopt, Strings{}), Schema("string"));
    EXPECT_EQ(deep("string").items()->items()->type(), "string");

    EXPECT_EQ(AgentError("認証エラー: APIキーが無効です。"), AgentError("認証エラー: APIキーが無効です。"));
    EXPECT_NE(AgentError("a"), AgentError("b"));
    try {
        throw AgentError("レート制限: しばらく待ってから再試行してください。");
    } catch (const std::exception& error) {
        const auto* agent = dynamic_cast<const AgentError*>(&error);
        ASSERT_NE(agent, nullptr);
        EXPECT_EQ(agent->message(), "レート制限: しばらく待ってから再試行してください。");
    }
}

TEST(ChatRecordsTest, CaseNamesReadBackAndUnknownNamesGiveNone) {
    for (const auto type : {AgentMessage::MessageType::normal, AgentMessage::MessageType::toolCall,
                            AgentMessage::MessageType::toolResult}) {
        EXPECT_EQ(parseMessageType(toText(type)), type);
    }
    using SuggestionType = AgentMessage::Suggestion::SuggestionType;
    for (const auto type : {SuggestionType::single, SuggestionType::multiple, SuggestionType::action}) {
        EXPECT_EQ(parseSuggestionType(toText(type)), type);
    }
    EXPECT_EQ(parseMessageType("tool"), std::nullopt);
    EXPECT_EQ(parseMessageType("Normal"), std::nullopt);
    EXPECT_EQ(parseSuggestionType(""), std::nullopt);
}

}  // namespace
}  // namespace tavlen
