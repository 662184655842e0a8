// Listing tools and running them by name.
#include "model/JsonText.h"
#include "protocol/ToolError.h"
#include "tools/ToolRegistry.h"

#include <gtest/gtest.h>

#include <atomic>

namespace tavlen {
namespace {

// Answers whatever it was given to answer.
class EchoTool : public AITool {
public:
    // The definition carries the given name, the description "echo" and an object parameter whose
    // two optional parts are empty. execute returns the answer followed by the arguments, so each
    // result shows which tool ran and what it was given.
    EchoTool(std::string name, std::string answer)
        : definition_{std::move(name), "echo", ToolParameter{"object", std::nullopt, std::nullopt}},
          answer_(std::move(answer)) {}
    const ToolDefinition& definition() const override { return definition_; }
    std::string execute(const std::string& arguments, std::stop_token) const override { return answer_ + arguments; }

private:
    ToolDefinition definition_;
    std::string answer_;
};

// Returns the ToolError that call throws. If nothing is thrown, the test is marked failed and
// toolNotFound("") is returned so that the caller still has a value to compare. Other exception
// types pass straight through.
ToolError caught(const std::function<void()>& call) {
    try {
        call();
    } catch (const ToolError& error) {
        return error;
    }
    ADD_FAILURE() << "no ToolError";
    return ToolError::toolNotFound("");
}

TEST(ToolRegistry, RunsOnlyToolsOfTheExactName) {
    const auto registry = ToolRegistry::over(std::make_shared<const ToolTable>(
        std::vector<std::shared_ptr<const AITool>>{std::make_shared<EchoTool>("get_tasks", "tasks:"),
                                                   std::make_shared<EchoTool>("add_task", "add:")}));
    EXPECT_EQ(registry.execute("get_tasks", "{}", {}), "tasks:{}");
    EXPECT_EQ(registry.execute("add_task", "x", {}), "add:x");
    // Names match only exactly: a different case, a missing letter, a trailing space and the empty
    // name each give toolNotFound carrying that name, and the message quotes the name unchanged.
    for (const std::string name : {"Get_tasks", "get_task", "get_tasks ", ""}) {
        const auto error = caught([&] { registry.execute(name, "{}", {}); });
        EXPECT_EQ(error, ToolError::toolNotFound(name));
        EXPECT_EQ(std::string(error.what()), "ツール '" + name + "' が見つかりません。");
    }
}

TEST(ToolRegistry, ResultsAreValidAndBounded) {
    // The lone 0xFF byte is not valid UTF-8. The registry returns the echo with that byte replaced
    // by U+FFFD, whose UTF-8 form is EF BF BD, as the expectation shows.
    const std::string invalid = "name \xFF.md";
    const std::string huge(ToolRegistry::resultLimit + 10, 'a');
    const auto registry = ToolRegistry::over(std::make_shared<const ToolTable>(
        std::vector<std::shared_ptr<const AITool>>{std::make_shared<EchoTool>("echo", "")}));
    EXPECT_EQ(registry.execute("echo", invalid, {}), "name \xEF\xBF\xBD.md");
    // A result of exactly resultLimit characters passes unchanged. At resultLimit + 10 it is cut
    // to its first resultLimit characters, followed by a blank line and the truncation notice.
    const std::string exact(ToolRegistry::resultLimit, 'a');
    EXPECT_EQ(registry.execute("echo", exact, {}), exact);
    EXPECT_EQ(registry.execute("echo", huge, {}),
              std::string(ToolRegistry::resultLimit, 'a') + "\n\n...(結果が長すぎるため100000文字で切り捨てられました)");
}

TEST(ToolRegistry, TwoToolsOfOneNameAreRefused) {
    // The ToolTable constructor throws logic_error when two tools share one name, instead of
    // keeping either of them.
    EXPECT_THROW(ToolTable({std::make_shared<EchoTool>("a", ""), std::make_shared<EchoTool>("a", "")}),
                 std::logic_error);
}

TEST(ToolRegistry, TestValueListsNothingAndAnswersEmptyText) {
    // testValue lists no tools and answers any name with empty text, even when the arguments are
    // not JSON.
    const auto registry = ToolRegistry::testValue();
    EXPECT_TRUE(registry.availableTools().empty());
    EXPECT_EQ(registry.execute("anything", "not json", {}), "");
}

TEST(ToolRegistry, PresentChoicesIsOfferedButNeverRuns) {
    const auto registry = ToolRegistry::over(std::make_shared<const ToolTable>(ToolTable::standard(ToolClients{})));
    const auto tools = registry.availableTools();
    EXPECT_EQ(tools, registry.availableTools());
    const auto found = std::find_if(tools.begin(), tools.end(),
                                    [](const ToolDefinition& tool) { return tool.name == "present_choices"; });
    ASSERT_NE(found, tools.end());
    // present_choices appears in the listing, yet execute throws a ToolError with the same message
    // whether or not the arguments are valid JSON.
    for (const std::string arguments : {"{}", "not json"}) {
        const auto error = caught([&] { registry.execute("present_choices", arguments, {}); });
        EXPECT_EQ(std::string(error.what()),
                  "実行エラー: present_choices はReducerで処理されるため、直接実行されません。");
    }
}


}  // namespace
}  // namespace tavlen
