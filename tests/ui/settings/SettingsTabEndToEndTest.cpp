// The built application under an X server, a session bus and an accessibility bus of the
// test's own, driven the way a screen reader or a voice-input tool drives it: every
// checkable control of the Settings tab is toggled by its accessible action and a field
// is filled through its text interface, and each change is found in the preferences file.
#include "support/OutputDrain.h"
#include "ui/EndToEndTestSupport.h"
#include "ui/ScreenReaderDesktop.h"
#include "ui/WidgetSnapshot.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tavlen {
namespace {

using nlohmann::json;
using testing::generous;

TEST(SettingsTabEndToEndTest, EveryCheckableControlAndAFieldChangeTheStoredSettings) {
    const testing::ScreenReaderDesktop desktop;
    const auto& tree = desktop.tree();
    const auto file = desktop.home() / "config/tavlen/preferences.json";
    std::filesystem::create_directories(file.parent_path());
    {
        std::ofstream preferences(file);
        preferences << json{
            {"app_theme", "Dark"},
            {"auto_start_next_session", true},
            {"ai_backend", "openai"},
            {"openai_model",
             "gpt-4o"}}.dump();
    }
    const auto stored = [&](const std::string& key) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        const json values = json::parse(text.str(), nullptr, false);
        return values.is_object() && values.contains(key) ? values[key] : json();
    };
    auto app = desktop.launch();
    testing::OutputDrain output(*app);

    std::optional<testing::AccessibleNode> tab;
    ASSERT_TRUE(
        testing::eventually([&] { return (tab = tree.named(QStringLiteral("Settings"))).has_value(); }, true, generous))
        << output.text();
    ASSERT_TRUE(tree.activate(*tab));
    const auto find = [&](const QString& name) { return testing::shownNamed(tree, name, output); };

    struct Case {
        const char* control;
        const char* key;
        json value;
    };
    const Case cases[] = {
        {"Light", "app_theme", "Light"},
        {"System", "app_theme", "System"},
        {"Dark", "app_theme", "Dark"},
        {"Auto-start Next Session", "auto_start_next_session", false},
        {"Auto-start Next Session", "auto_start_next_session", true},
        {"MCP (Claude Code)", "ai_backend", "mcp"},
        {"OpenAI", "ai_backend", "openai"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        const auto control = find(QString::fromUtf8(c.control));
        ASSERT_TRUE(control.has_value());
        // A checkable control's first action is its toggle.
        ASSERT_TRUE(tree.activate(*control));
        ASSERT_TRUE(testing::eventually([&] { return stored(c.key); }, c.value, generous)) << output.text();
    }

    // The picker is read by its own name, not by the model it shows.
    EXPECT_TRUE(find(QStringLiteral("Model list")).has_value());
    const auto model = find(QStringLiteral("Model"));
    ASSERT_TRUE(model.has_value());
    ASSERT_TRUE(tree.setText(*model, QStringLiteral("gpt-4.1")));
    EXPECT_TRUE(testing::eventually([&] { return stored("openai_model"); }, json("gpt-4.1"), generous))
        << output.text();

    app->stopGroup(std::chrono::milliseconds(10000));
    EXPECT_EQ(app->wait(), (ProcessExit{0, 0})) << output.text();
    EXPECT_EQ(stored("openai_model"), json("gpt-4.1")) << "kept after the field was filled";
}

}  // namespace
}  // namespace tavlen
