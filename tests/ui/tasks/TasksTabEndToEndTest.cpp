// The built application under an X server, a session bus and an accessibility bus of the
// test's own, driven the way a screen reader drives it: a task's progress is set through
// its slider's accessible value and the task is completed by its button's action, and
// each change is found in the task list's file.
#include "model/TaskCollection.h"
#include "support/OutputDrain.h"
#include "ui/EndToEndTestSupport.h"
#include "ui/ScreenReaderDesktop.h"
#include "ui/WidgetSnapshot.h"
#include "ui/tasks/TaskProgressSlider.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tavlen {
namespace {

using testing::generous;

TEST(TasksTabEndToEndTest, AScreenReaderSetsATasksProgressAndCompletesIt) {
    const testing::ScreenReaderDesktop desktop;
    const auto& tree = desktop.tree();
    const auto file = desktop.home() / "data/tasks.json";
    std::filesystem::create_directories(file.parent_path());
    TavlenTask task;
    task.id = Uuid::fromInt(1);
    task.title = "読み上げで進める";
    task.progress = 0.1;
    std::ofstream(file) << encodeTaskCollection(*TaskCollection::fromElements({task}));
    const auto stored = [&] {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        try {
            const auto tasks = decodeTaskCollection(text.str());
            const auto* found = tasks.find(task.id);
            return found ? std::pair(found->progress, found->status) : std::pair(-1.0, TaskStatus::notStarted);
        } catch (const std::exception&) {
            return std::pair(-1.0, TaskStatus::notStarted);
        }
    };
    auto app = desktop.launch();
    testing::OutputDrain output(*app);

    const auto find = [&](const QString& name) { return testing::shownNamed(tree, name, output); };
    const auto tab = find(QStringLiteral("Tasks"));
    ASSERT_TRUE(tab.has_value());
    ASSERT_TRUE(tree.activate(*tab));

    const auto progress = find(QStringLiteral("Progress"));
    ASSERT_TRUE(progress.has_value());
    ASSERT_TRUE(tree.setValue(*progress, 40));
    const double forty = TaskProgressSlider::valueOfPercent(40);
    EXPECT_TRUE(testing::eventually(stored, std::pair(forty, TaskStatus::inProgress), generous)) << output.text();

    const auto completion = find(QStringLiteral("Not completed"));
    ASSERT_TRUE(completion.has_value());
    ASSERT_TRUE(tree.activate(*completion));
    EXPECT_TRUE(testing::eventually(stored, std::pair(1.0, TaskStatus::completed), generous)) << output.text();

    app->stopGroup(std::chrono::milliseconds(10000));
    EXPECT_EQ(app->wait(), (ProcessExit{0, 0})) << output.text();
    EXPECT_EQ(stored(), std::pair(1.0, TaskStatus::completed)) << "kept after quitting";
}

}  // namespace
}  // namespace tavlen
