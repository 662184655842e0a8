/*
 * Drives the focused-task panel of a real desktop app and checks what reaches the store and the
 * task file. It covers typed, dictated and quit-time notes, a focus change while an edit waits,
 * notes changed elsewhere, syncing from a vault note, the note menu and the hint. NotesHistory
 * records each notes value the store takes, so a test can show that an edit went out once, whole,
 * and never to another task. Each test first writes the task file through start, then opens the
 * app's popup so that visibility checks see the widgets as shown.
 */
#include "ui/app/DesktopFixture.h"

#include "support/AnotherHolder.h"
#include "ui/DesktopApp.h"
#include "ui/AssistiveTool.h"
#include "ui/TabsView.h"
#include "ui/WidgetSnapshot.h"
#include "ui/app/AppView.h"
#include "ui/app/ElidedLabel.h"
#include "ui/app/FocusedTaskPanel.h"
#include "ui/app/NotesEditor.h"
#include "ui/app/TimerTab.h"
#include "ui/timer/TimerView.h"

#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <map>

namespace tavlen {
namespace {

using App = AppFeature;
using T = TasksFeature;

// Every value the notes of the watched tasks take in the store, in order.
class NotesHistory {
public:
    // The tests show that a value already present at subscription is not recorded: task 2,
    // starting as "read notes" and never edited, keeps an empty history.
    NotesHistory(Store<App>& store, std::vector<std::uint64_t> tasks) {
        for (auto n : tasks) {
            // The callback captures this, so the history must stay in place while subscribed,
            // which is why it is built on the stack and never moved.
            subscriptions_.push_back(store.scoped().observe(
                [n](const App::State& state) { return testing::DesktopFixture::notesOfTask(state, n); },
                [this, n](const std::string& notes) { seen_[n].push_back(notes); }));
        }
    }
    std::vector<std::string> of(std::uint64_t n) const {
        const auto found = seen_.find(n);
        // An unwatched task and a watched task that never changed both read as an empty history.
        return found == seen_.end() ? std::vector<std::string>{} : found->second;
    }

private:
    std::map<std::uint64_t, std::vector<std::string>> seen_;
    // Declared after seen_, so the subscriptions are destroyed first and no callback can write
    // into a destroyed map.
    std::vector<Subscription> subscriptions_;
};

class FocusedTaskPanelTest : public testing::DesktopFixture {
protected:
    // A wide bound for eventually, covering the delay of about a second before typed notes are
    // sent.
    static constexpr int generous = 10000;

    // The file must exist before the app is built, since its store loads the tasks from it.
    std::unique_ptr<DesktopApp> start(const std::vector<TavlenTask>& tasks) {
        writeTasks(tasks);
        auto app = std::make_unique<DesktopApp>(options());
        app->popup().show();
        return app;
    }
    static FocusedTaskPanel& panel(DesktopApp& app) { return *app.view().timerTab()->focusedTaskPanel(); }
    static NotesEditor& editor(DesktopApp& app) { return *panel(app).notesEditor(); }
    static void typeAtEnd(DesktopApp& app, const QString& text) {
        // Without this, the keys go wherever the cursor was left rather than after the existing
        // notes.
        editor(app).moveCursor(QTextCursor::End);
        QTest::keyClicks(&editor(app), text);
    }
    static QAction* menuEntry(DesktopApp& app, const QString& text) {
        for (auto* action : panel(app).noteMenuButton()->menu()->actions()) {
            if (action->text() == text) return action;
        }
        // Null when no entry has that text.
        return nullptr;
    }
};

// Three keystrokes in one burst must produce a single store update, "abc", not one per key.
TEST_F(FocusedTaskPanelTest, TypedNotesReachTheTaskFileOneSecondAfterTheLastKeystroke) {
    auto app = start({task(1, "Write"), task(2, "Read", "read notes")});
    NotesHistory history(app->store(), {1, 2});
    app->store().send(focus(1));
    EXPECT_TRUE(panel(*app).isVisibleTo(&app->view()));
    EXPECT_FALSE(app->view().timerTab()->hint()->isVisibleTo(&app->view()));
    EXPECT_EQ(panel(*app).titleLabel()->fullText(), "Focusing: Write");

    QTest::keyClicks(&editor(*app), "abc");
    // The edit waits in the panel and has not been sent yet.
    EXPECT_TRUE(panel(*app).hasUnsentNotes());
    ASSERT_TRUE(
        testing::eventually([&] { return notesOfTask(app->store().state(), 1); }, std::string("abc"), generous));

    // The burst went out once, whole; the other task is untouched, also on disk.
    EXPECT_EQ(history.of(1), std::vector<std::string>{"abc"});
    EXPECT_TRUE(history.of(2).empty());
    // Read after the update, so the write of task 1 cannot hide a lost write of task 2.
    const auto onDisk = tasksOnDisk();
    ASSERT_EQ(onDisk.size(), 2u);
    EXPECT_EQ(onDisk.find(Uuid::fromInt(1))->notes, "abc");
    EXPECT_EQ(onDisk.find(Uuid::fromInt(2))->notes, "read notes");
}

// Dictation and screen readers replace the notes through the accessible text interface,
// which types nothing: the text is stored like typed text.
TEST_F(FocusedTaskPanelTest, DictatedNotesReachTheTaskFileLikeTypedNotes) {
    auto app = start({task(1, "Write", "old notes")});
    app->store().send(focus(1));
    // The text is replaced without any key events, yet it must take the same way to the store.
    ASSERT_TRUE(testing::replaceText(editor(*app), "口述したメモ"));
    ASSERT_TRUE(testing::eventually([&] { return notesOfTask(app->store().state(), 1); }, std::string("口述したメモ"),
                                    generous));
    EXPECT_EQ(tasksOnDisk().find(Uuid::fromInt(1))->notes, "口述したメモ");
    EXPECT_EQ(editor(*app).toPlainText(), "口述したメモ");
}

TEST_F(FocusedTaskPanelTest, QuittingWithinTheSecondStillStoresTheTypedNotes) {
    // The non-breaking space checks that the notes keep their exact characters through the quit
    // and the file.
    auto app = start({task(1, "Write", "draft\u00A01")});
    app->store().send(focus(1));
    typeAtEnd(*app, " and the end");
    // The waiting edit is sent at once here, as shown by the disk being read right after it with
    // no wait.
    app->prepareToQuit();
    EXPECT_FALSE(panel(*app).hasUnsentNotes());
    // Read at once: written by the quit, not by the second passing; the non-breaking space stays.
    EXPECT_EQ(tasksOnDisk().find(Uuid::fromInt(1))->notes, "draft\u00A01 and the end");
}

TEST_F(FocusedTaskPanelTest, NotesTypedForOneTaskNeverReachAnother) {
    // How the focus leaves the task while its edit waits: straight to another task while
    // the user is on the Tasks tab, or to no task first.
    const std::vector<std::vector<std::optional<std::uint64_t>>> paths = {{2}, {std::nullopt, 2}};
    for (const auto& path : paths) {
        // A fresh home for each path, so the second pass starts from the same task file as the
        // first.
        testing::ScopedXdgHome caseHome;
        auto app = start({task(1, "Write", "write notes"), task(2, "Read", "read notes")});
        NotesHistory history(app->store(), {1, 2});
        app->store().send(focus(1));
        typeAtEnd(*app, " stale");

        // The focus moves while the Timer tab is hidden, as it does when the user picks a task in
        // the list.
        app->view().tabs()->setCurrentIndex(TabsView::tasks);
        for (const auto& next : path) app->store().send(focus(next));
        app->view().tabs()->setCurrentIndex(TabsView::timer);
        // The waiting " stale" edit is dropped, not carried over to the newly focused task.
        EXPECT_FALSE(panel(*app).hasUnsentNotes()) << path.size();
        EXPECT_EQ(editor(*app).toPlainText(), "read notes") << path.size();

        // Sent after the stale edit would have been: had it gone anywhere, it would be seen.
        typeAtEnd(*app, "!");
        ASSERT_TRUE(testing::eventually([&] { return notesOfTask(app->store().state(), 2); },
                                        std::string("read notes!"), generous));
        // Task 1 never took " stale", neither in the store nor, below, on disk.
        EXPECT_TRUE(history.of(1).empty()) << path.size();
        EXPECT_EQ(history.of(2), std::vector<std::string>{"read notes!"}) << path.size();
        const auto onDisk = tasksOnDisk();
        EXPECT_EQ(onDisk.find(Uuid::fromInt(1))->notes, "write notes");
        EXPECT_EQ(onDisk.find(Uuid::fromInt(2))->notes, "read notes!");
    }
}

TEST_F(FocusedTaskPanelTest, TheEditorFollowsNotesChangedElsewhereUnlessAnEditWaits) {
    auto app = start({task(1, "Write", "one")});
    NotesHistory history(app->store(), {1});
    app->store().send(focus(1));
    EXPECT_EQ(editor(*app).toPlainText(), "one");
    EXPECT_FALSE(panel(*app).hasUnsentNotes()) << "showing the notes is no edit";

    const auto setElsewhere = [&](const std::string& notes) {
        // Changes the task list through another holder, so the store sees a change that did not
        // come from the panel.
        testing::anotherHolder(app->store().state().tasks.tasks).withLock([&](TaskCollection& list) {
            list.mutate(Uuid::fromInt(1), [&](TavlenTask& t) { t.notes = notes; });
        });
    };
    setElsewhere("two");
    ASSERT_TRUE(testing::eventually([&] { return editor(*app).toPlainText().toStdString(); }, std::string("two")));
    EXPECT_FALSE(panel(*app).hasUnsentNotes()) << "a reload is no edit";

    // An edit that waits is the user's newer word: it stays, and is sent.
    typeAtEnd(*app, "X");
    setElsewhere("three");
    // The store takes "three" while the waiting edit still holds "twoX" in the editor; once sent,
    // "twoX" replaces it, giving the history two, three, twoX.
    ASSERT_TRUE(testing::eventually([&] { return notesOfTask(app->store().state(), 1); }, std::string("three")));
    EXPECT_EQ(editor(*app).toPlainText(), "twoX");
    ASSERT_TRUE(
        testing::eventually([&] { return notesOfTask(app->store().state(), 1); }, std::string("twoX"), generous));
    EXPECT_EQ(history.of(1), (std::vector<std::string>{"two", "three", "twoX"}));
}

TEST_F(FocusedTaskPanelTest, ASyncFromTheNoteDropsTheEditTypedBeforeIt) {
    testing::TempDir vault;
    // The note is named after the task's title, "Write".
    vault.write("Write.md", "from note");
    auto app = start({task(1, "Write", "old")});
    testing::anotherHolder(app->store().state().tasks.obsidianVaultPath).set(vault.path().string());
    NotesHistory history(app->store(), {1});
    app->store().send(focus(1));
    ASSERT_TRUE(testing::eventually([&] { return panel(*app).noteMenuButton()->isVisibleTo(&app->view()); }, true));
    // No mark before any sync, since the task is not linked to a note yet.
    EXPECT_FALSE(panel(*app).syncedMark()->isVisibleTo(&app->view()));

    typeAtEnd(*app, " typed");
    menuEntry(*app, "Sync from Note")->trigger();
    EXPECT_FALSE(panel(*app).hasUnsentNotes());
    // The typed " typed" is gone at once; the editor shows the stored "old" until the note's text
    // arrives.
    EXPECT_EQ(editor(*app).toPlainText(), "old");
    ASSERT_TRUE(testing::eventually([&] { return editor(*app).toPlainText().toStdString(); }, std::string("from note"),
                                    generous));
    EXPECT_TRUE(panel(*app).syncedMark()->isVisibleTo(&app->view()));

    // Sent after the dropped edit would have been: the note's text was never replaced.
    typeAtEnd(*app, "!");
    ASSERT_TRUE(
        testing::eventually([&] { return notesOfTask(app->store().state(), 1); }, std::string("from note!"), generous));
    // "old typed" never appears: the dropped edit was never sent.
    EXPECT_EQ(history.of(1), (std::vector<std::string>{"from note", "from note!"}));
    // The linked note gets the edit written back.
    ASSERT_TRUE(testing::eventually([&] { return vault.read("Write.md"); }, std::string("from note!"), generous));
}

TEST_F(FocusedTaskPanelTest, TheNoteMenuAndTheSyncedMarkNeedAVault) {
    auto linked = task(1, "Write");
    linked.obsidianPath = "Projects/Write.md";
    const struct {
        bool vault;
        std::uint64_t task;
        bool mark;
        bool menu;
        const char* opened;  // what "Open in Obsidian" asks for
    } cases[] = {
        {false, 1, false, false, nullptr},
        {true, 1, true, true, "Projects/Write.md"},
        {true, 2, false, true, "Read"},
    };
    auto app = start({linked, task(2, "Read")});
    // Counts the expected openNote calls, since Calls keeps every call across the cases.
    std::size_t opened = 0;
    for (const auto& c : cases) {
        testing::anotherHolder(app->store().state().tasks.obsidianVaultPath)
            .set(c.vault ? home.root().path().string() : "");
        app->store().send(focus(c.task));
        ASSERT_TRUE(
            testing::eventually([&] { return panel(*app).noteMenuButton()->isVisibleTo(&app->view()); }, c.menu));
        EXPECT_EQ(panel(*app).syncedMark()->isVisibleTo(&app->view()), c.mark) << c.task << c.vault;
        // The first case has no menu to use, so nothing is opened.
        if (c.opened) {
            menuEntry(*app, "Open in Obsidian")->trigger();
            ++opened;
            ASSERT_TRUE(testing::eventually([&] { return calls->opened().size(); }, opened));
            EXPECT_EQ(calls->opened().back(), c.opened);
        }
    }
}

// The focused id 7 is not in the list, so it shows the hint just as no focus does; the final 1
// shows the panel comes back.
TEST_F(FocusedTaskPanelTest, AFocusedTaskTheListDoesNotHoldShowsTheHint) {
    auto app = start({task(1, "Write")});
    auto& tab = *app->view().timerTab();
    for (const auto& [focused, shown] : std::vector<std::pair<std::optional<std::uint64_t>, bool>>{
             {1, true}, {7, false}, {std::nullopt, false}, {1, true}}) {
        app->store().send(focus(focused));
        EXPECT_EQ(tab.focusedTaskPanel()->isVisibleTo(&app->view()), shown);
        EXPECT_EQ(tab.hint()->isVisibleTo(&app->view()), !shown);
        // The one timer panel is in whichever view is shown.
        EXPECT_TRUE(tab.timerView()->isVisibleTo(&app->view()));
    }
}

}  // namespace
}  // namespace tavlen
