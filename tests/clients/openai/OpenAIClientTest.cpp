#include "clients/openai/OpenAIClient.h"

#include "base/HttpError.h"
#include "base/Utf8.h"
#include "clients/openai/AgentError.h"
#include "model/JsonError.h"
#include "support/FakeChatService.h"
#include "support/ToolCalls.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <thread>

namespace tavlen {
namespace {

using namespace std::chrono_literals;
using testing::FakeChatService;
using Reply = FakeChatService::Reply;
using Strings = std::vector<std::string>;

const std::string okReply = R"({"id":"x","choices":[{"index":0,"message":{"role":"assistant","content":"はい"}}]})";

using testing::call;

// The text of the AgentError `body` throws; fails the test for anything else.
std::string agentError(const std::function<void()>& body) {
    try {
        body();
    } catch (const AgentError& error) {
        return error.message();
    } catch (const std::exception& error) {
        ADD_FAILURE() << "not an AgentError: " << error.what();
        return {};
    }
    ADD_FAILURE() << "nothing thrown";
    return {};
}

std::optional<HttpError::Code> httpFailure(const std::function<void()>& body) {
    try {
        body();
    } catch (const HttpError& error) {
        return error.code();
    }
    return std::nullopt;
}

// A loopback port where nothing listens: a bound socket that never listens refuses every
// connection, and holds the port so that no one else takes it.
class RefusingPort {
public:
    RefusingPort() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), length), 0);
        EXPECT_EQ(::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length), 0);
        port_ = ntohs(address.sin_port);
    }
    ~RefusingPort() { ::close(fd_); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/v1"; }

private:
    int fd_;
    int port_ = 0;
};

class OpenAIClientTest : public ::testing::Test {
protected:
    FakeChatService service;
    OpenAIClient client = OpenAIClient::live(HttpLimits{10s, 30s});

    AgentResponse query(const std::vector<AgentMessage>& messages = {AgentMessage{"user", "hi"}},
                        const std::vector<ChatTool>& tools = {}, const std::string& key = "sk-test",
                        const std::string& model = "gpt-4o", std::optional<std::string> base = std::nullopt) {
        return client.processAgentQuery(messages, tools, key, model, base.value_or(service.url()), {});
    }

    FakeChatService::Request lastRequest() {
        const auto requests = service.requests();
        if (requests.empty()) throw std::runtime_error("no request came");
        return requests.back();
    }
};

TEST_F(OpenAIClientTest, SendsTheConversationAsTheseBytes) {
    using Type = AgentMessage::MessageType;
    const ChatTool bare{"function", {"get_tasks", "タスク一覧", ToolParameter{"object"}}};
    struct Case {
        const char* what;
        std::vector<AgentMessage> messages;
        std::vector<ChatTool> tools;
        std::string body;
    };
    const Case cases[] = {
        {"no tools: no tools key; the chat view's members stay home",
         {AgentMessage{"system", "You help."},
          AgentMessage{
              "user", "今日は?", std::nullopt, std::nullopt, Type::normal,
              std::vector<AgentMessage::Suggestion>{{"a", "A", AgentMessage::Suggestion::SuggestionType::single}}}},
         {},
         R"({"model":"gpt-4o","messages":[{"role":"system","content":"You help."},{"role":"user","content":"今日は?"}]})"},
        {"two calls without content, and the answer to one",
         {AgentMessage{"assistant", std::nullopt,
                       std::vector{call("c1", "get_tasks", R"({"status":"all"})"), call("c2", "list_notes", "{}")},
                       std::nullopt, Type::toolCall},
          AgentMessage{"tool", "3件", std::nullopt, "c1", Type::toolResult}},
         {},
         R"({"model":"gpt-4o","messages":[{"role":"assistant","tool_calls":[{"id":"c1","type":"function",)"
         R"("function":{"name":"get_tasks","arguments":"{\"status\":\"all\"}"}},{"id":"c2","type":"function",)"
         R"("function":{"name":"list_notes","arguments":"{}"}}]},{"role":"tool","content":"3件","tool_call_id":"c1"}]})"},
        {"a present empty call list",
         {AgentMessage{"assistant", "ok", std::vector<ToolCall>{}}},
         {},
         R"({"model":"gpt-4o","messages":[{"role":"assistant","content":"ok","tool_calls":[]}]})"},
        {"one tool whose schema has no properties",
         {},
         {bare},
         R"({"model":"gpt-4o","messages":[],"tools":[{"type":"function","function":{"name":"get_tasks",)"
         R"("description":"タスク一覧","parameters":{"type":"object"}}}]})"},
    };
    for (const auto& c : cases) {
        service.answer(Reply::json(200, okReply));
        query(c.messages, c.tools);
        const auto request = lastRequest();
        EXPECT_EQ(request.method, "POST") << c.what;
        EXPECT_EQ(request.path, "/v1/chat/completions") << c.what;
        EXPECT_EQ(request.header("Authorization"), Strings{"Bearer sk-test"}) << c.what;
        EXPECT_EQ(request.header("Content-Type"), Strings{"application/json"}) << c.what;
        EXPECT_EQ(request.body, c.body) << c.what;
    }
}

TEST_F(OpenAIClientTest, ALargeBodyGoesWithoutWaitingForAGoAhead) {
    service.answer(Reply::json(200, okReply));
    const std::string content(3 << 20, 'x');
    query({AgentMessage{"user", content}});
    const auto request = lastRequest();
    EXPECT_TRUE(request.header("Expect").empty());
    const std::string wrapping = R"({"model":"gpt-4o","messages":[{"role":"user","content":""}]})";
    EXPECT_EQ(request.body.size(), content.size() + wrapping.size());
}

TEST_F(OpenAIClientTest, AddressesAreTheBaseAndThePathWithOneSlashBetween) {
    struct Case {
        std::string base;
        std::string chatPath;
        std::string modelsPath;
    };
    const Case cases[] = {
        {"/v1", "/v1/chat/completions", "/v1/models"},
        {"/v1/", "/v1/chat/completions", "/v1/models"},
        {"/v1//", "/v1//chat/completions", "/v1//models"},
        {"", "/chat/completions", "/models"},
    };
    for (const auto& c : cases) {
        service.answer(Reply::json(200, okReply));
        query({AgentMessage{"user", "hi"}}, {}, "sk-test", "gpt-4o", service.url(c.base));
        EXPECT_EQ(lastRequest().path, c.chatPath) << c.base;

        service.answer(Reply::json(200, R"({"data":[]})"));
        client.fetchModels("sk-models", service.url(c.base), {});
        const auto request = lastRequest();
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.path, c.modelsPath) << c.base;
        EXPECT_EQ(request.header("Authorization"), Strings{"Bearer sk-models"});
        EXPECT_TRUE(request.header("Content-Type").empty());
    }
}

TEST_F(OpenAIClientTest, StatusesTheUserCanActOnHaveTheirOwnTexts) {
    const std::string errorObject = R"({"error":{"message":"bad","type":"invalid_request_error"}})";
    struct Case {
        int status;
        std::string text;
    };
    const Case cases[] = {
        {401, "認証エラー: APIキーが無効です。"},
        {403, "アクセス拒否: このモデルへのアクセス権限がありません。"},
        {429, "レート制限: しばらく待ってから再試行してください。"},
        {500, "サーバーエラー (500): しばらく待ってから再試行してください。"},
        {503, "サーバーエラー (503): しばらく待ってから再試行してください。"},
        {599, "サーバーエラー (599): しばらく待ってから再試行してください。"},
    };
    for (const auto& c : cases) {
        service.answer(Reply::json(c.status, errorObject));
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(agentError([&] { query(); }), c.text) << c.status;
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << c.status;
    }
    // Other statuses are read like any reply.
    for (const int status : {201, 400, 404, 499, 600}) {
        service.answer(Reply::json(status, okReply));
        EXPECT_EQ(query().content, "はい") << status;
    }
    service.answer(Reply::json(400, errorObject));
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(agentError([&] { query(); }), "レスポンス解析失敗: HTTP 400: bad");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[OpenAI Agent raw response]\n" + errorObject + "\n");
}

TEST_F(OpenAIClientTest, AnUnreadableReplyIsNamedByItsStatusAndTheServicesMessageAndPrintedInPart) {
    const std::string tooLong =
        R"({"error":{"message":"This model's maximum context length is 128000 tokens.","code":"context_length_exceeded"}})";
    service.answer(Reply::json(400, tooLong));
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(agentError([&] { query(); }),
              "レスポンス解析失敗: HTTP 400: This model's maximum context length is 128000 tokens.");
    ::testing::internal::GetCapturedStdout();

    // A megabyte of text: the error names the status, the output keeps a few kilobytes
    // and never cuts a character in two.
    std::string huge = "x";
    for (int i = 0; i < 349526; ++i) huge += "あ";
    service.answer(Reply::json(200, huge));
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(agentError([&] { query(); }).starts_with("レスポンス解析失敗: HTTP 200: "));
    const auto printed = ::testing::internal::GetCapturedStdout();
    EXPECT_LT(printed.size(), 5000u);
    EXPECT_TRUE(printed.starts_with("[OpenAI Agent raw response]\nxあああ"));
    EXPECT_TRUE(printed.ends_with("... (" + std::to_string(huge.size()) + " bytes in all)\n")) << printed.substr(4000);
    EXPECT_TRUE(Utf8::isValid(printed));
}

TEST_F(OpenAIClientTest, ReadsTheFirstChoicesContentAndCalls) {
    struct Case {
        const char* what;
        std::string reply;
        AgentResponse expected;
    };
    const Case cases[] = {
        {"content null and two calls",
         R"({"choices":[{"message":{"content":null,"role":"assistant","tool_calls":[)"
         R"({"id":"c1","type":"function","function":{"name":"get_tasks","arguments":"{}"}},)"
         R"({"type":"function","id":"c2","function":{"arguments":"{\"q\":1}","name":"search"},"extra":true}]}}]})",
         {std::nullopt, std::vector{call("c1", "get_tasks", "{}"), call("c2", "search", R"({"q":1})")}, "assistant"}},
        {"an empty call list stays a list, later choices are ignored",
         R"({"choices":[{"message":{"role":"assistant","content":"a","tool_calls":[]}},)"
         R"({"message":{"role":"assistant","content":"b"}}]})",
         {"a", std::vector<ToolCall>{}, "assistant"}},
        {"no content key, null calls",
         R"({"choices":[{"message":{"role":"bot","tool_calls":null}}]})",
         {std::nullopt, std::nullopt, "bot"}},
    };
    for (const auto& c : cases) {
        service.answer(Reply::json(200, c.reply));
        EXPECT_EQ(query(), c.expected) << c.what;
    }
}

TEST_F(OpenAIClientTest, NoChoicesIsItsOwnErrorAndPrintsNothing) {
    service.answer(Reply::json(200, R"({"choices":[]})"));
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(agentError([&] { query(); }), "レスポンスに選択肢がありません。");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(OpenAIClientTest, AReplyThatIsNoChatReplyIsPrintedWithoutTheKeyOrTheModel) {
    struct Case {
        const char* what;
        std::string body;
        std::string printed;
        std::string errorHas;
    };
    const Case cases[] = {
        {"not JSON", "<html>Bad Gateway</html>", "<html>Bad Gateway</html>", "not valid JSON"},
        {"not UTF-8", "\xFF\xFE{", "<non-utf8>", "not valid JSON"},
        {"no role", R"({"choices":[{"message":{"content":"x"}}]})", R"({"choices":[{"message":{"content":"x"}}]})",
         "choices[0].message.role"},
        {"a later choice broken", R"({"choices":[{"message":{"role":"a"}},{}]})",
         R"({"choices":[{"message":{"role":"a"}},{}]})", "choices[1].message"},
        {"a call without arguments",
         R"({"choices":[{"message":{"role":"a","tool_calls":[{"id":"c","type":"function","function":{"name":"f"}}]}}]})",
         R"({"choices":[{"message":{"role":"a","tool_calls":[{"id":"c","type":"function","function":{"name":"f"}}]}}]})",
         "choices[0].message.tool_calls[0].function.arguments"},
        {"an echo of the request", R"({"echo":"Bearer sk-secret-key for gpt-secret"})",
         R"({"echo":"Bearer [hidden] for [hidden]"})", "choices"},
    };
    for (const auto& c : cases) {
        service.answer(Reply::json(200, c.body));
        ::testing::internal::CaptureStdout();
        const auto text = agentError([&] { query({AgentMessage{"user", "hi"}}, {}, "sk-secret-key", "gpt-secret"); });
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[OpenAI Agent raw response]\n" + c.printed + "\n")
            << c.what;
        EXPECT_TRUE(text.starts_with("レスポンス解析失敗: ")) << c.what << ": " << text;
        EXPECT_NE(text.find(c.errorHas), std::string::npos) << c.what << ": " << text;
    }
}

TEST_F(OpenAIClientTest, NoKeyOrNoModelIsRefusedBeforeAnythingIsSent) {
    EXPECT_EQ(agentError([&] { query({}, {}, "", ""); }), "APIキーが設定されていません。");
    EXPECT_EQ(agentError([&] { query({}, {}, "", "gpt-4o"); }), "APIキーが設定されていません。");
    EXPECT_EQ(agentError([&] { query({}, {}, "sk-test", ""); }), "AIモデルが設定されていません。");
    EXPECT_TRUE(service.requests().empty());
    // A key with a line break would end its header line and start another; other control
    // characters bend it. Either is said in the user's words before anything is sent.
    for (const char* key : {"sk-test\r\nX-Injected: 1", "sk\ttest", "sk\x01", "sk\x7f"}) {
        EXPECT_EQ(agentError([&] { query({}, {}, key, "gpt-4o"); }), OpenAIClient::controlCharacterInKey);
    }
    EXPECT_EQ(httpFailure([&] { client.fetchModels("sk\n", service.url(), {}); }), HttpError::Code::invalidHeader);
    EXPECT_TRUE(service.requests().empty());
    // Blanks are characters: the key goes as it is.
    service.answer(Reply::json(200, okReply));
    query({}, {}, " ", "gpt-4o");
    service.answer(Reply::json(200, okReply));
    query({}, {}, "  sk", "gpt-4o");
    ASSERT_EQ(service.requests().size(), 2u);
    EXPECT_EQ(lastRequest().header("Authorization"), Strings{"Bearer   sk"});
}

TEST_F(OpenAIClientTest, NoAnswerIsTheTransportsFailure) {
    RefusingPort refusing;
    EXPECT_EQ(httpFailure([&] { query({}, {}, "sk-test", "gpt-4o", refusing.url()); }), HttpError::Code::cannotConnect);
    EXPECT_EQ(httpFailure([&] { client.fetchModels("k", refusing.url(), {}); }), HttpError::Code::cannotConnect);
    // An address that is no http or https URL: an error for the chat, an empty list for the models.
    for (const std::string base : {"", "not a url", "127.0.0.1:1/v1", "file:///etc", "ftp://127.0.0.1/v1"}) {
        EXPECT_EQ(httpFailure([&] { query({}, {}, "sk-test", "gpt-4o", base); }), HttpError::Code::badUrl) << base;
        EXPECT_EQ(client.fetchModels("k", base, {}), Strings{}) << base;
    }
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(OpenAIClientTest, AServiceThatNeverAnswersIsGivenUpAfterTheInactivityLimit) {
    const auto impatient = OpenAIClient::live(HttpLimits{10s, 1s});
    service.answer(Reply::hang());
    EXPECT_EQ(httpFailure([&] {
                  impatient.processAgentQuery({AgentMessage{"user", "hi"}}, {}, "sk-test", "gpt-4o", service.url(), {});
              }),
              HttpError::Code::timedOut);
    service.answer(Reply::hang());
    EXPECT_EQ(httpFailure([&] { impatient.fetchModels("k", service.url(), {}); }), HttpError::Code::timedOut);
}

// A service that sends one byte now and then of an answer it never finishes keeps the
// inactivity limit from passing; the overall limit ends the question with its own text.
TEST_F(OpenAIClientTest, AnAnswerThatTricklesIsGivenUpAfterTheOverallLimit) {
    HttpLimits limits{10s, 30s};
    limits.overall = 1s;
    const auto hurried = OpenAIClient::live(limits);
    service.answer(Reply::trickle(50ms));
    try {
        hurried.processAgentQuery({AgentMessage{"user", "hi"}}, {}, "sk-test", "gpt-4o", service.url(), {});
        ADD_FAILURE() << "no HttpError";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.code(), HttpError::Code::timedOut);
        EXPECT_STREQ(error.what(), "The server did not finish its answer within 1 s.");
    }
}

TEST_F(OpenAIClientTest, AnAnswerBeyondTheBodyLimitIsAFailureNotACutReply) {
    const auto small = OpenAIClient::live(HttpLimits{10s, 30s, 4096});
    service.answer(Reply::json(
        200, R"({"choices":[{"message":{"role":"assistant","content":")" + std::string(8192, 'x') + R"("}}]})"));
    EXPECT_EQ(httpFailure([&] {
                  small.processAgentQuery({AgentMessage{"user", "hi"}}, {}, "sk-test", "gpt-4o", service.url(), {});
              }),
              HttpError::Code::tooLarge);
    service.answer(Reply::json(200, okReply));
    EXPECT_EQ(small.processAgentQuery({AgentMessage{"user", "hi"}}, {}, "sk-test", "gpt-4o", service.url(), {}).content,
              "はい");
}

TEST_F(OpenAIClientTest, ACancelledCallEndsWithoutWaitingForTheLimits) {
    service.answer(Reply::hang());
    std::stop_source stop;
    std::optional<HttpError::Code> failure;
    std::thread caller([&] {
        failure = httpFailure([&] {
            client.processAgentQuery({AgentMessage{"user", "hi"}}, {}, "sk-test", "gpt-4o", service.url(),
                                     stop.get_token());
        });
    });
    ASSERT_TRUE(service.waitForRequests(1));
    stop.request_stop();
    caller.join();
    EXPECT_EQ(failure, HttpError::Code::cancelled);
}

TEST_F(OpenAIClientTest, FetchModelsKeepsChatModelsInCodePointOrder) {
    struct Case {
        Reply reply;
        Strings expected;
    };
    const Case cases[] = {
        {Reply::json(200, R"({"data":[{"id":"o3-mini"},{"id":"gpt-4o","owned_by":"x"},{"id":"text-embedding-3"}]})"),
         {"gpt-4o", "o3-mini"}},
        {Reply::json(200, R"({"data":[{"id":"O1"},{"id":"gpt4"},{"id":"omni"},{"id":"gpt-3.5"},{"id":"gpt-Z"}]})"),
         {"gpt-3.5", "gpt-Z", "omni"}},
        {Reply::json(200, R"({"object":"list","data":[]})"), {}},
        {Reply::json(401, R"({"error":{"message":"Incorrect API key"}})"), {}},
        {Reply::json(404, "not here"), {}},
        {Reply::json(201, R"({"data":[{"id":"gpt-4o"}]})"), {}},
    };
    for (const auto& c : cases) {
        service.answer(c.reply);
        EXPECT_EQ(client.fetchModels("sk-test", service.url(), {}), c.expected) << c.reply.body;
    }
    // A 200 that is no model list is an error, not an empty list.
    for (const std::string body : {"<html/>", R"({"data":[{"name":"x"}]})", R"({"models":[]})"}) {
        service.answer(Reply::json(200, body));
        EXPECT_THROW(client.fetchModels("sk-test", service.url(), {}), JsonError) << body;
    }
}

TEST(FakeChatServiceTest, RefusesToolCallsThatAreNotAnsweredInTurn) {
    const std::string calls = R"({"role":"assistant","tool_calls":[{"id":"a"},{"id":"b"}]})";
    const std::string answerA = R"({"role":"tool","tool_call_id":"a","content":"1"})";
    const std::string answerB = R"({"role":"tool","tool_call_id":"b","content":"2"})";
    const std::string user = R"({"role":"user","content":"x"})";
    auto body = [](std::vector<std::string> messages) {
        std::string joined;
        for (const auto& message : messages) joined += (joined.empty() ? "" : ",") + message;
        return R"({"model":"m","messages":[)" + joined + "]}";
    };
    struct Case {
        std::vector<std::string> messages;
        bool refused;
    };
    const Case cases[] = {
        {{user}, false},
        {{user, calls, answerB, answerA, user}, false},
        {{user, calls, answerA}, true},
        {{user, calls, answerA, user, answerB}, true},
        {{user, answerA}, true},
        {{calls, answerA, answerB, answerA}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FakeChatService::toolAnswerFault(body(c.messages)).has_value(), c.refused) << body(c.messages);
    }

    FakeChatService service;
    service.requireToolAnswers(true);
    const auto client = OpenAIClient::live(HttpLimits{10s, 30s});
    const AgentMessage unanswered{"assistant", std::nullopt, std::vector{call("a", "f", "{}")}};
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(agentError([&] {
                    client.processAgentQuery({AgentMessage{"user", "x"}, unanswered}, {}, "k", "m", service.url(), {});
                }).starts_with("レスポンス解析失敗: "));
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("invalid_request_error"), std::string::npos);
}

}  // namespace
}  // namespace tavlen
