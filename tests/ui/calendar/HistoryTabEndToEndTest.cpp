// The built application under an X server, a session bus and an accessibility bus of the
// test's own, driven the way a screen reader drives it: clock in and out on the Timer
// tab, open the History tab, and find the new session's block on the week.
#include "support/OutputDrain.h"
#include "ui/EndToEndTestSupport.h"
#include "ui/ScreenReaderDesktop.h"
#include "ui/WidgetSnapshot.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace tavlen {
namespace {

using testing::generous;

TEST(HistoryTabEndToEndTest, ASessionClockedInAndOutStandsOnTheWeek) {
    const testing::ScreenReaderDesktop desktop;
    const auto& tree = desktop.tree();
    auto app = desktop.launch();
    testing::OutputDrain output(*app);

    // No panel hosts a tray here, so the popup's content opens as a window.
    std::optional<testing::AccessibleNode> clockIn;
    ASSERT_TRUE(testing::eventually([&] { return (clockIn = tree.named(QStringLiteral("Clock In"))).has_value(); },
                                    true, generous))
        << output.text();
    ASSERT_TRUE(tree.activate(*clockIn));
    std::optional<testing::AccessibleNode> clockOut;
    ASSERT_TRUE(testing::eventually([&] { return (clockOut = tree.named(QStringLiteral("Clock Out"))).has_value(); },
                                    true, generous))
        << output.text();
    ASSERT_TRUE(tree.activate(*clockOut));
    ASSERT_TRUE(testing::eventually([&] { return tree.named(QStringLiteral("Clock In")).has_value(); }, true, generous))
        << output.text();

    const auto history = tree.named(QStringLiteral("History"));
    ASSERT_TRUE(history.has_value());
    ASSERT_TRUE(tree.activate(*history));
    // The block of the session, told apart from the Timer tab's texts by its description:
    // its day and times, then its hover text.
    const QRegularExpression description(
        QStringLiteral("^\\d{1,2}/\\d{1,2}\\(.\\) \\d{1,2}:\\d\\d - (\\d{1,2}/\\d{1,2} )?\\d{1,2}:\\d\\d\\nNo Task "
                       "\\(\\d+min\\) \\[FreeForm\\]$"));
    const auto isTheSession = [&](const testing::AccessibleNode& node) {
        return node.visible && node.name == QStringLiteral("No Task") && description.match(node.description).hasMatch();
    };
    EXPECT_TRUE(testing::eventually([&] { return tree.find(isTheSession).has_value(); }, true, generous))
        << output.text();

    app->stopGroup(std::chrono::milliseconds(10000));
    EXPECT_EQ(app->wait(), (ProcessExit{0, 0})) << output.text();
}

}  // namespace
}  // namespace tavlen
