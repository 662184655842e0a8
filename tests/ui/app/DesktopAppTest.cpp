#include "ui/app/DesktopFixture.h"

#include "base/AtomicFile.h"
#include "base/FileUpdateLock.h"
#include "clients/openai/OpenAIClient.h"
#include "storage/SessionRecordStorage.h"
#include "storage/TaskFiles.h"
#include "support/FakeChatService.h"
#include "support/HeldNotifications.h"
#include "support/ImmutableFile.h"
#include "support/ReturnsUnblocked.h"
#include "tools/ToolRegistry.h"

#include "ui/DesktopApp.h"
#include "ui/EndToEndTestSupport.h"
#include "ui/TabsView.h"
#include "ui/WidgetSnapshot.h"
#include "ui/app/AppView.h"
#include "ui/app/TimerTab.h"
#include "ui/app/UnsavedFilesNotice.h"
#include "ui/settings/SettingsView.h"
#include "ui/timer/TimerView.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tavlen {
namespace {

using App = AppFeature;
using Timer = TimerFeature;

class DesktopAppTest : public testing::DesktopFixture {
protected:
    static QPushButton* button(QWidget& root, const QString& title) {
        for (auto* b : root.findChildren<QPushButton*>()) {
            if (b->text() == title && b->isVisibleTo(&root)) return b;
        }
        return nullptr;
    }
};

TEST_F(DesktopAppTest, ClockingInAndOneTickShowTheTimeLeftInThePanelAndTheTray) {
    DesktopApp app(options());
    EXPECT_EQ(app.tray().symbol(), "timer");
    EXPECT_EQ(app.tray().time(), "");
    EXPECT_EQ(app.tray().tooltip(), "tavlen");
    app.popup().show();

    QTest::mouseClick(button(app.view(), "Clock In"), Qt::LeftButton);
    clock->advance(std::chrono::seconds(1));
    ASSERT_TRUE(testing::eventually(
        [&] { return app.view().timerTab()->timerView()->clockLabel()->text().toStdString(); }, std::string("24:59")));
    EXPECT_EQ(app.tray().symbol(), "brain.head.profile");
    EXPECT_EQ(app.tray().time(), "24:59");
    EXPECT_EQ(app.tray().tooltip(), "24:59");

    QTest::mouseClick(button(app.view(), "Start Break"), Qt::LeftButton);
    EXPECT_EQ(app.tray().symbol(), "cup.and.saucer.fill");
    EXPECT_EQ(app.tray().time(), "5:00");

    QTest::mouseClick(button(app.view(), "Clock Out"), Qt::LeftButton);
    EXPECT_EQ(app.tray().symbol(), "timer");
    EXPECT_EQ(app.tray().time(), "");
    EXPECT_EQ(app.tray().tooltip(), "tavlen");
}

TEST_F(DesktopAppTest, EachShowingOfThePopupStartsTheStartUpWork) {
    // Completed more than a week before the test clock's 1 January 2001.
    auto done = task(1, "Done long ago");
    done.status = TaskStatus::completed;
    done.completedAt = Date(-30 * 86400.0);
    writeTasks({done, task(2, "Open")});
    DesktopApp app(options());
    EXPECT_EQ(calls->authorizations, 0) << "nothing before the popup is shown";

    app.popup().show();
    ASSERT_TRUE(testing::eventually([&] { return calls->authorizations.load(); }, 1));
    ASSERT_TRUE(
        testing::eventually([&] { return app.store().state().tasks.archivedTasks.get().size(); }, std::size_t{1}));
    EXPECT_EQ(app.store().state().tasks.tasks.get().size(), 1u);

    app.popup().hide();
    app.popup().show();
    ASSERT_TRUE(testing::eventually([&] { return calls->authorizations.load(); }, 2));
}

TEST_F(DesktopAppTest, ThePopupHasTheHeaderTheFiveTabsAndAQuitEntryInTheTrayMenu) {
    DesktopApp app(options());
    app.popup().show();
    EXPECT_EQ(app.view().size(), QSize(400, 600));
    const auto texts = testing::visibleTexts(app.view());
    ASSERT_GE(texts.size(), 2);
    EXPECT_EQ(texts[0], "tavlen");
    EXPECT_EQ(texts[1], "v0.2.0");

    auto* tabs = app.view().tabs();
    ASSERT_EQ(tabs->count(), 5);
    const QStringList titles{"Timer", "Tasks", "History", "AI", "Settings"};
    for (int i = 0; i < tabs->count(); ++i) {
        EXPECT_EQ(tabs->tabText(i), titles[i]);
        EXPECT_FALSE(tabs->tabIcon(i).isNull()) << titles[i].toStdString();
    }
    EXPECT_EQ(tabs->currentIndex(), TabsView::timer);
    EXPECT_TRUE(texts.contains("Select a task in the Tasks tab to focus."));

    const auto entries = app.tray().contextMenu()->actions();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0]->text(), "Quit");
}

TEST_F(DesktopAppTest, QuittingFromTheSettingsEndsTheOpenFocusRecordAtThatMoment) {
    struct Records {
        std::mutex mutex;
        std::vector<SessionRecord> started;
        std::vector<std::pair<Uuid, Date>> ended;
    };
    auto records = std::make_shared<Records>();
    auto storage = SessionRecordStorage::testValue();
    storage.startRecord = [records](const SessionRecord& record) {
        std::lock_guard lock(records->mutex);
        records->started.push_back(record);
    };
    storage.endRecord = [records](const Uuid& id, Date end) {
        std::lock_guard lock(records->mutex);
        records->ended.emplace_back(id, end);
    };
    auto withStorage = options();
    withStorage.dependencies.set<SessionRecordStorage>(storage);
    DesktopApp app(withStorage);
    app.popup().show();
    // The button asks for the quit that the application runs, the tray menu's too.
    QSignalSpy asked(app.view().settingsView(), &SettingsView::quitRequested);
    QTest::mouseClick(app.view().settingsView()->quitButton(), Qt::LeftButton);
    EXPECT_EQ(asked.count(), 1);
    EXPECT_EQ(app.view().settingsView()->quitButton()->text(), "Quit tavlen");

    app.store().send(App::Timer{Timer::ClockInTapped{}});
    const auto focusRecord = app.store().state().timer.currentRecordID;
    ASSERT_TRUE(focusRecord.has_value());
    app.prepareToQuit();
    EXPECT_FALSE(app.store().state().timer.status.isClockedIn());
    EXPECT_EQ(app.store().runningEffects(), 0u);
    // The focus record opened at the clock-in is stored once and ended by the quit. Its
    // storing and its end run in effects of their own, so the end may come first: the
    // record is then stored already closed.
    std::lock_guard lock(records->mutex);
    const auto stored = std::ranges::count_if(records->started, [&](const auto& r) { return r.id == *focusRecord; });
    EXPECT_EQ(stored, 1);
    const auto ends = std::ranges::count_if(records->ended, [&](const auto& e) { return e.first == *focusRecord; });
    EXPECT_EQ(ends, 1);
}

// Another program holding the task file keeps the quit waiting a bounded time only; the
// task added before stays pending and reaches the file once the way is free.
TEST_F(DesktopAppTest, QuittingWhileAnotherProgramHoldsTheTaskFileEndsAndTheTaskIsWrittenLater) {
    writeTasks({task(1, "Before")});
    auto randomIds = options();
    randomIds.dependencies.set<UuidKey>(UuidKey::liveValue());
    DesktopApp app(randomIds);
    std::optional<FileUpdateLock> otherProgram(std::in_place, TaskFiles::tasksPath());
    app.store().send(App::Tasks{TasksFeature::AddTask{"Added before the quit", TaskType::todo, ""}});

    ::testing::internal::CaptureStderr();
    const bool ended = testing::returnsUnblocked([&] { app.prepareToQuit(); }, [&] { otherProgram.reset(); });
    const auto said = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ended) << "the quit waited for the other program";
    EXPECT_NE(said.find("did not write " + TaskFiles::tasksPath().string() + ": another program holds it"),
              std::string::npos)
        << said;

    otherProgram.reset();
    std::vector<std::string> titles;
    for (const auto& t : tasksOnDisk()) titles.push_back(t.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Before", "Added before the quit"}));
}

// The application's end after such a quit makes one last try at most: a process whose quit
// gave up on the file is not kept alive by it.
TEST_F(DesktopAppTest, TheEndAfterAQuitThatGaveUpOnTheTaskFileWaitsForNoOtherProgram) {
    writeTasks({task(1, "Before")});
    std::optional<DesktopApp> app(std::in_place, options());
    std::optional<FileUpdateLock> otherProgram(std::in_place, TaskFiles::tasksPath());
    app->store().send(App::Tasks{TasksFeature::AddTask{"Added before the quit", TaskType::todo, ""}});

    ::testing::internal::CaptureStderr();
    const bool ended = testing::returnsUnblocked(
        [&] {
            app->prepareToQuit();
            app.reset();
        },
        [&] { otherProgram.reset(); });
    const auto said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ended) << "the application's end waited for the other program\n" << said;
}

// The fault this guards against: a quit while the assistant's add_task waited for the task
// file that another program held waited as long as the tool would (five seconds), past
// the quit's own bound. Here the tool would wait an hour: a quit that waits for it is held
// until the test's watchdog lets the file go. The tool gives up instead, its task taken
// back; the task it was answered for before stays.
TEST_F(DesktopAppTest, QuittingWhileTheAssistantsTaskWaitsForTheTaskFileGivesItUp) {
    writeTasks({task(1, "Before")});
    testing::FakeChatService service;
    service.requireToolAnswers(true);
    const auto answered = [](std::string body) { return testing::FakeChatService::Reply::json(200, std::move(body)); };
    service.answer(answered(testing::assistantCalls("add_task", {{"title", "Answered"}})));
    service.answer(answered(testing::assistantSays("追加しました。")));
    service.answer(answered(testing::assistantCalls("add_task", {{"title", "Never answered"}})));

    auto withAssistant = options();
    withAssistant.dependencies.set<UuidKey>(UuidKey::liveValue());
    auto tools = [&] {
        DependencyScope scope(withAssistant.dependencies);
        return ToolClients::current();
    }();
    tools.taskStorage = TaskStorageClient::over(TaskFiles::tasks(), std::chrono::hours(1));
    withAssistant.dependencies.set<ToolRegistry>(
        ToolRegistry::over(std::make_shared<const ToolTable>(ToolTable::standard(tools))));
    withAssistant.dependencies.set<OpenAIClient>(
        OpenAIClient::live(HttpLimits{std::chrono::seconds(10), std::chrono::seconds(30)}));
    DesktopApp app(withAssistant);
    app.store().send(App::Settings{SettingsFeature::OpenAIApiKeyChanged{"sk-test"}});
    app.store().send(App::Settings{SettingsFeature::OpenAIBaseURLChanged{service.url()}});
    const auto titles = [](const TaskCollection& tasks) {
        std::vector<std::string> found;
        for (const auto& t : tasks) found.push_back(t.title);
        return found;
    };

    app.store().send(App::AIAgent{AIAgentFeature::SubmitQuery{"タスクを追加して"}});
    ASSERT_TRUE(testing::eventually([&] { return service.requests().size(); }, std::size_t{2}));
    ASSERT_TRUE(testing::eventually([&] { return app.store().state().aiAgent.isProcessing; }, false));
    EXPECT_NE(service.requests()[1].body.find("✅ タスクを追加しました: **Answered**"), std::string::npos);

    std::optional<FileUpdateLock> otherProgram(std::in_place, TaskFiles::tasksPath());
    app.store().send(App::AIAgent{AIAgentFeature::SubmitQuery{"もう一つ追加して"}});
    // The tool's task is in the list: its write waits for the file.
    ASSERT_TRUE(testing::eventually([&] { return titles(app.store().state().tasks.tasks.get()); },
                                    std::vector<std::string>{"Before", "Answered", "Never answered"}));

    ::testing::internal::CaptureStderr();
    const bool ended = testing::returnsUnblocked([&] { app.prepareToQuit(); }, [&] { otherProgram.reset(); });
    const auto said = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ended) << "the quit waited for the assistant's tool\n" << said;
    EXPECT_EQ(service.requests().size(), 3u);
    EXPECT_EQ(titles(app.store().state().tasks.tasks.get()), (std::vector<std::string>{"Before", "Answered"}));

    otherProgram.reset();
    EXPECT_EQ(titles(tasksOnDisk()), (std::vector<std::string>{"Before", "Answered"}));
}

// A task added in the Tasks tab while the task file refuses writes waits in memory: the
// popup names the file and why above the tabs until the file takes the task.
TEST_F(DesktopAppTest, ATaskTheFileRefusesIsNamedAboveTheTabsUntilTheFileTakesIt) {
    writeTasks({task(1, "Before")});
    DesktopApp app(options());
    app.popup().show();
    const auto* notice = app.view().unsavedFilesNotice();
    EXPECT_FALSE(notice->isVisible());
    std::optional<testing::ImmutableFile> immutable(std::in_place, TaskFiles::tasksPath());
    if (!immutable->immutable()) GTEST_SKIP() << immutable->whyNot();

    app.store().send(App::Tasks{TasksFeature::AddTask{"Added while refused", TaskType::todo, ""}});
    ASSERT_TRUE(testing::eventually([&] { return notice->isVisible(); }, true));
    const auto named = "タスクファイル '" + TaskFiles::tasksPath().string() + "' の保存に失敗しました（";
    EXPECT_TRUE(notice->text()->text().toStdString().starts_with(named)) << notice->text()->text().toStdString();
    EXPECT_EQ(notice->text()->accessibleName(), notice->text()->text());
    EXPECT_EQ(app.store().state().tasks.tasks.get().size(), 2u);

    immutable.reset();
    ASSERT_TRUE(testing::eventually([&] { return notice->isVisible(); }, false));
    std::vector<std::string> titles;
    for (const auto& t : decodeTaskCollection(*AtomicFile::read(TaskFiles::tasksPath()))) titles.push_back(t.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Before", "Added while refused"}));
}

// A change the task file still refuses at the quit is said on standard error (and in a
// notice), and the quit answers that it was lost; a notification service that never
// answers does not hold the quit.
TEST_F(DesktopAppTest, QuittingWithAChangeTheFileRefusesSaysSoWithoutWaitingForTheNotice) {
    writeTasks({task(1, "Before")});
    testing::HeldNotifications notices;
    auto withNotices = options();
    withNotices.dependencies.set<NotificationClient>(notices.client());
    DesktopApp app(withNotices);
    testing::ImmutableFile immutable(TaskFiles::tasksPath());
    if (!immutable.immutable()) GTEST_SKIP() << immutable.whyNot();
    app.store().send(App::Tasks{TasksFeature::AddTask{"Lost at the quit", TaskType::todo, ""}});

    ::testing::internal::CaptureStderr();
    bool written = true;
    const bool ended = testing::returnsUnblocked([&] { written = app.prepareToQuit(); }, [&] { notices.release(); });
    const auto said = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ended) << "the quit waited for the notification service";
    EXPECT_FALSE(written);
    EXPECT_NE(said.find("quitting without the changes to " + TaskFiles::tasksPath().string()), std::string::npos)
        << said;
}

}  // namespace
}  // namespace tavlen
