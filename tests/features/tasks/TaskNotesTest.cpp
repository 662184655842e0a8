/*
 * Tests how tasks exchange their notes with Markdown notes in a temporary vault, using the live
 * note client so that real files are read and written. Each test builds a store from a state that
 * holds the tasks and the vault path, then sends actions. With receive, it names the follow-up
 * actions the effects must produce and how each one changes the state. A sync reads a note into a
 * task, and a link picks a note and then syncs. An edit of a linked task sends a write-back, which
 * merges with whatever the note gained since it was last read. Failures are checked by the one
 * line each prints to standard output and by the state staying as it was.
 */
#include "features/tasks/TasksFixture.h"

#include "base/AppPaths.h"
#include "mcp/storage/MCPFileTaskStorage.h"
#include "mcp/tools/MCPExecuteAddTask.h"
#include "mcp/tools/MCPExecuteLinkTaskObsidian.h"
#include "tools/AddTaskTool.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace tavlen {
namespace {

namespace fs = std::filesystem;
using Tasks = TasksFeature;
using testing::TasksFixture;

// Task notes against a real temporary vault through the live note client.
class TaskNotesTest : public TasksFixture {
protected:
    // Each test gets its own temporary root, and the vault is the Notes folder inside it, so files
    // placed beside the vault can stand for paths that leave it.
    testing::TempDir root;
    fs::path vault = root / "Notes";
    std::string vaultPath = vault.string();

    void SetUp() override {
        TasksFixture::SetUp();
        // The vault folder must exist before any note is written or synced; the notes themselves
        // go in through note().
        fs::create_directory(vault);
    }
    // Writes a note at a path relative to the vault. A nonzero `modified` sets the file's
    // modification time, which decides the newest note in the title search; zero keeps whatever
    // time the write gave the file.
    void note(const std::string& relative, const std::string& text, double modified = 0) const {
        const auto path = root.write("Notes/" + relative, text);
        if (modified != 0) {
            // A fatal assertion in a helper returns only from the helper, so a failed time change
            // is reported but the calling test goes on.
            ASSERT_TRUE(testing::setModified(path, Date(modified)));
        }
    }
    std::string noteText(const std::string& relative) const { return root.read("Notes/" + relative); }

    // Runs `body`, waits for the store's effects, and answers what they printed.
    static std::string printed(testing::TasksStore& store, const std::function<void()>& body) {
        ::testing::internal::CaptureStdout();
        body();
        // Waiting before ending the capture lets effects running elsewhere finish printing;
        // without it, a failure line could be written after the capture has stopped.
        waitForEffects(store);
        return ::testing::internal::GetCapturedStdout();
    }
};

TEST_F(TaskNotesTest, SyncReadsTheLinkedNoteOrTheNewestNoteNamedAfterTheTitle) {
    note("a/Plan.md", "older plan", 1000);
    note("b/Plan.md", "newer plan", 2000);
    note(".trash/Plan.md", "hidden plan", 3000);
    note("Linked.md", "linked text");
    note("Plan-linked.md", "not this one");
    auto unlinked = task(1, "Plan");
    // These notes of the task's own are replaced by the note's text, not merged with it.
    unlinked.notes = "my own notes";
    auto linked = task(2, "Plan-linked");
    linked.obsidianPath = "Linked.md";
    auto store = storeWith(stateWith({unlinked, linked}, {}, vaultPath), Date(), ObsidianClient::liveValue());

    store->send(Tasks::SyncWithObsidian{unlinked.id, vaultPath});
    auto synced = unlinked;
    synced.notes = "newer plan";
    // The note found by title becomes the task's link, and the text read becomes the last known
    // content that a later write-back merges against.
    synced.obsidianPath = "b/Plan.md";
    synced.obsidianLastKnownContent = "newer plan";
    store->receive(Tasks::SyncFinished{unlinked.id, "newer plan", "b/Plan.md"},
                   [&](auto& s) { edit(s.tasks, 1, [&](auto& t) { t = synced; }); });

    store->send(Tasks::SyncWithObsidian{linked.id, vaultPath});
    // The link stays as it was; only the notes and the last known text change.
    store->receive(Tasks::SyncFinished{linked.id, "linked text", "Linked.md"}, [](auto& s) {
        edit(s.tasks, 2, [](auto& t) {
            t.notes = "linked text";
            t.obsidianLastKnownContent = "linked text";
        });
    });

    // The result of a sync whose task was deleted meanwhile changes nothing.
    store->send(Tasks::DeleteTask{linked.id}, [&](auto& s) { setTasks(s.tasks, {synced}); });
    // Sent with no expected change: the finished sync for a task no longer in the list puts
    // nothing back.
    store->send(Tasks::SyncFinished{linked.id, "late", "Linked.md"});
}

TEST_F(TaskNotesTest, AFailedSyncIsPrintedAndChangesNothing) {
    note("Plan.md", "a note named like the task");
    root.write("outside.md", "beyond the vault");
    auto missing = task(1, "Plan");
    missing.obsidianPath = "Gone.md";  // linked: no search by title
    auto nowhere = task(2, "No such note");
    auto escaping = task(3, "Escaping");
    escaping.obsidianPath = "../outside.md";  // as another writer of the task file might store it
    const auto tasks = std::vector<TavlenTask>{missing, nowhere, escaping};
    auto store = storeWith(stateWith(tasks, {}, vaultPath), Date(), ObsidianClient::liveValue());

    // Each case must print exactly one line starting with "Sync failed: ": the linked note is
    // missing, no note has the title, or the link leads out of the vault to outside.md.
    for (const auto& t : tasks) {
        const auto output = printed(*store, [&] { store->send(Tasks::SyncWithObsidian{t.id, vaultPath}); });
        EXPECT_TRUE(output.starts_with("Sync failed: ")) << output;
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    }
    // The whole list still equals the tasks as built, so no failure touched notes, link or last
    // known text.
    EXPECT_EQ(store->state().tasks.get().elements(), tasks);
}

TEST_F(TaskNotesTest, WithoutAVaultSyncingAndLinkingDoNothing) {
    // The counter is atomic so that a call made on an effect's thread could still be counted
    // without a data race.
    std::atomic<int> calls = 0;
    auto client = ObsidianClient::testValue();
    client.findNote = [&](const fs::path&, const std::string&) -> std::optional<std::string> {
        ++calls;
        return std::nullopt;
    };
    client.readNote = [&](const fs::path&, const std::string&) {
        ++calls;
        return std::string();
    };
    auto store = storeWith(stateWith({task(1, "t")}), Date(), client);
    store->send(Tasks::SyncWithObsidian{Uuid::fromInt(1), ""});
    store->send(Tasks::LinkFileTapped{Uuid::fromInt(1), ""});
    waitForEffects(*store);
    EXPECT_EQ(calls, 0);

    auto state = stateWith({task(1, "t")});
    // reduced answers the effect the reducer returns; none means nothing is scheduled at all. This
    // holds for an empty vault path and, with a vault, for an id the list does not hold (9).
    EXPECT_TRUE(reduced(state, Tasks::SyncWithObsidian{Uuid::fromInt(1), ""}).isNone());
    EXPECT_TRUE(reduced(state, Tasks::LinkFileTapped{Uuid::fromInt(1), ""}).isNone());
    EXPECT_TRUE(reduced(state, Tasks::SyncWithObsidian{Uuid::fromInt(9), vaultPath}).isNone());
}

TEST_F(TaskNotesTest, LinkingAChosenNoteReplacesTheTasksNotesWithIt) {
    note("Daily/2024-05-01.md", "the note's text");
    // The picker answers with this absolute path, while the link is expected to be stored relative
    // to the vault.
    std::optional<fs::path> chosen = vault / "Daily/2024-05-01.md";
    auto desktop = ObsidianDesktop::unavailable();
    desktop.chooseNote = [&](const fs::path&) { return chosen; };
    auto t = task(1, "t");
    t.notes = "notes from before";
    auto store = storeWith(stateWith({t}, {}, vaultPath), Date(), ObsidianClient::live(desktop));

    store->send(Tasks::LinkFileTapped{t.id, vaultPath});
    // Linked first, the notes still as they were; then replaced by the note's text.
    store->receive(Tasks::FileLinked{t.id, "Daily/2024-05-01.md"}, [](auto& s) {
        edit(s.tasks, 1, [](auto& linked) { linked.obsidianPath = "Daily/2024-05-01.md"; });
    });
    // The effect sends the sync itself right after the link, so the notes come from the file just
    // as a sync reads them.
    store->receive(Tasks::SyncWithObsidian{t.id, vaultPath});
    store->receive(Tasks::SyncFinished{t.id, "the note's text", "Daily/2024-05-01.md"}, [](auto& s) {
        edit(s.tasks, 1, [](auto& linked) {
            linked.notes = "the note's text";
            linked.obsidianLastKnownContent = "the note's text";
        });
    });

    // A cancel, or a file in a sibling folder that only starts like the vault, links nothing.
    root.write("Notes Old/a.md", "sibling");
    const auto before = store->state().tasks.get();
    // Both choices must print the same cancellation line. A path under "Notes Old" begins with the
    // same characters as "Notes" but is not inside the vault, so it is treated like no choice.
    for (const auto& choice : {std::optional<fs::path>(), std::optional<fs::path>(root / "Notes Old/a.md")}) {
        chosen = choice;
        const auto output = printed(*store, [&] { store->send(Tasks::LinkFileTapped{t.id, vaultPath}); });
        EXPECT_EQ(output, "Failed to pick note: The operation was cancelled.\n");
    }
    // The list, compared as a whole, still holds the link and notes from the first pick.
    EXPECT_EQ(store->state().tasks.get(), before);
}

// The note goes from A to A\nB in the note application while the task changes its copy from A to
// A\nC. With A as the last known text, both additions survive and the note becomes A\nB\nC.
TEST_F(TaskNotesTest, WriteBackKeepsWhatTheNoteGainedMeanwhile) {
    note("Plan.md", "A");
    auto t = task(1, "Plan");
    t.notes = "A";
    t.obsidianPath = "Plan.md";
    t.obsidianLastKnownContent = "A";
    auto store = storeWith(stateWith({t}, {}, vaultPath), Date(), ObsidianClient::liveValue());
    note("Plan.md", "A\nB");  // edited in the note application

    store->send(Tasks::UpdateTask{t.id, "Plan", "A\nC"},
                [](auto& s) { edit(s.tasks, 1, [](auto& x) { x.notes = "A\nC"; }); });
    // An UpdateTask on a linked task, with a vault set, sends the write-back by itself, and the
    // test store must receive it.
    store->receive(Tasks::WriteToObsidian{t.id});
    // The task remembers what it wrote, not the merged note.
    store->receive(Tasks::ObsidianWriteSucceeded{t.id, "A\nC"},
                   [](auto& s) { edit(s.tasks, 1, [](auto& x) { x.obsidianLastKnownContent = "A\nC"; }); });
    EXPECT_EQ(noteText("Plan.md"), "A\nB\nC");
}

TEST_F(TaskNotesTest, ANoteLinkedByAToolHoldsTheTasksNotesAfterEveryEdit) {
    // The tool now leaves the note's text as the last known one; a task file written by an
    // earlier version, or by another program, has none.
    for (const bool withoutLastKnown : {false, true}) {
        SCOPED_TRACE(withoutLastKnown ? "without a last known text" : "as the tool leaves it");
        // Each case gets its own temporary home, so the task file under the application support
        // folder starts out new.
        testing::ScopedXdgHome caseHome;
        note("Plan.md", "from the note\n");
        fs::create_directories(AppPaths::applicationSupport());
        MCPFileTaskStorage taskFile((AppPaths::applicationSupport() / "tasks.json").string());
        taskFile.saveTasks({task(1, "Plan")});
        const JSONValue::Object link{{"task_id", Uuid::fromInt(1).toString()}, {"note_path", "Plan.md"}};
        // The server's link tool is run against the same task file, with the vault path passed in.
        const auto linkedByTool = MCPExecuteLinkTaskObsidian(link, taskFile, vaultPath);
        ASSERT_FALSE(linkedByTool.isError()) << linkedByTool.text();
        if (withoutLastKnown) {
            auto tasks = taskFile.loadTasks();
            // Dropping the last known text stands for a task file that never had one; the
            // write-back must still leave the note holding exactly the new notes.
            tasks.at(0).obsidianLastKnownContent.reset();
            taskFile.saveTasks(tasks);
        }

        // The application takes the task from the file: the note's text as its notes.
        TasksFeature::State state(SharedValueSource::liveValue());
        state.obsidianVaultPath.set(vaultPath);
        const auto linked = state.tasks.get();
        ASSERT_EQ(linked.size(), 1u);
        EXPECT_EQ(linked.begin()->notes, "from the note\n");
        EXPECT_EQ(linked.begin()->obsidianLastKnownContent.has_value(), !withoutLastKnown);
        auto store = storeWith(state, Date(), ObsidianClient::liveValue());
        // After each edit the note must hold exactly the task's notes. The edits extend the old
        // text, replace it, and hold a non-breaking space (U+00A0) with a trailing newline.
        for (const std::string notes : {"from the note\nand more", "rewritten", "rewritten\u00A0again\n"}) {
            store->send(Tasks::UpdateTask{Uuid::fromInt(1), "Plan", notes},
                        [&](auto& s) { edit(s.tasks, 1, [&](auto& x) { x.notes = notes; }); });
            store->receive(Tasks::WriteToObsidian{Uuid::fromInt(1)});
            store->receive(Tasks::ObsidianWriteSucceeded{Uuid::fromInt(1), notes},
                           [&](auto& s) { edit(s.tasks, 1, [&](auto& x) { x.obsidianLastKnownContent = notes; }); });
            EXPECT_EQ(noteText("Plan.md"), notes);
        }
    }
}

// Each adder stores task 1 with the notes memo, linked to Plan.md; the note then gains a line
// outside the application. The next edit's write-back must keep that line at the start and still
// carry the edit.
TEST_F(TaskNotesTest, ANoteLinkedWithNotesByAddTaskKeepsWhatItGainedMeanwhile) {
    // Both add_task tools, given notes and a note to link; each adds to the real task file.
    const std::function<void(const MCPFileTaskStorage&)> adders[] = {
        [&](const MCPFileTaskStorage& taskFile) {
            const JSONValue::Object arguments{{"title", "Plan"}, {"notes", "memo"}, {"obsidian_path", "Plan.md"}};
            // The id generator always answers id 1, so the task can be found below through
            // Uuid::fromInt(1).
            const auto added = MCPExecuteAddTask(arguments, taskFile, vaultPath, [] { return Uuid::fromInt(1); });
            ASSERT_FALSE(added.isError()) << added.text();
        },
        [&](const MCPFileTaskStorage& taskFile) {
            const AddTaskTool tool(
                [&](const TavlenTask& added, std::stop_token) {
                    auto tasks = taskFile.loadTasks();
                    tasks.push_back(added);
                    taskFile.saveTasks(tasks);
                },
                [] { return Uuid::fromInt(1); }, ObsidianClient::liveValue(), [&] { return vaultPath; });
            // Its result is not checked here; the checks below look only at what it left in the
            // task file and the note.
            tool.execute(R"({"title":"Plan","notes":"memo","obsidian_path":"Plan.md"})", {});
        },
    };
    for (std::size_t adder = 0; adder < std::size(adders); ++adder) {
        SCOPED_TRACE(adder == 0 ? "the server's tool" : "the assistant's tool");
        testing::ScopedXdgHome caseHome;
        note("Plan.md", "from the note\n");
        fs::create_directories(AppPaths::applicationSupport());
        MCPFileTaskStorage taskFile((AppPaths::applicationSupport() / "tasks.json").string());
        adders[adder](taskFile);
        note("Plan.md", "from the note\nadded outside\n");

        TasksFeature::State state(SharedValueSource::liveValue());
        state.obsidianVaultPath.set(vaultPath);
        // The edit builds on whatever notes the tool stored for the task, so the same checks hold
        // for either tool.
        const auto notes = state.tasks.get().begin()->notes + "\nedited";
        auto store = storeWith(state, Date(), ObsidianClient::liveValue());
        store->send(Tasks::UpdateTask{Uuid::fromInt(1), "Plan", notes},
                    [&](auto& s) { edit(s.tasks, 1, [&](auto& x) { x.notes = notes; }); });
        store->receive(Tasks::WriteToObsidian{Uuid::fromInt(1)});
        store->receive(Tasks::ObsidianWriteSucceeded{Uuid::fromInt(1), notes},
                       [&](auto& s) { edit(s.tasks, 1, [&](auto& x) { x.obsidianLastKnownContent = notes; }); });
        const auto written = noteText("Plan.md");
        EXPECT_TRUE(written.starts_with("from the note\nadded outside\n")) << written;
        EXPECT_NE(written.find("edited"), std::string::npos) << written;
    }
}

TEST_F(TaskNotesTest, AFailedWriteBackIsPrintedAndKeepsTheLastKnownText) {
    root.write("outside.md", "beyond the vault");
    auto noFolder = task(1, "no folder");
    // This folder does not exist, and the write-back must create neither it nor the note.
    noFolder.obsidianPath = "Missing folder/x.md";
    noFolder.obsidianLastKnownContent = "before";
    auto escaping = task(2, "escaping");
    escaping.obsidianPath = "../outside.md";
    auto store = storeWith(stateWith({noFolder, escaping}, {}, vaultPath), Date(), ObsidianClient::liveValue());

    // For each task the edit itself is applied, but the write prints one failure line and sends no
    // success. The last known text therefore stays "before" for the first task and absent for the
    // second.
    for (const auto& t : {noFolder, escaping}) {
        const auto output = printed(*store, [&] {
            store->send(Tasks::UpdateTask{t.id, t.title, "new notes"},
                        [&](auto& s) { edit(s.tasks, t.id, [](auto& x) { x.notes = "new notes"; }); });
            store->receive(Tasks::WriteToObsidian{t.id});
        });
        EXPECT_TRUE(output.starts_with("Failed auto-save to Obsidian: ")) << output;
        EXPECT_EQ(store->state().tasks.get().find(t.id)->obsidianLastKnownContent, t.obsidianLastKnownContent);
    }
    EXPECT_EQ(root.read("outside.md"), "beyond the vault");
    EXPECT_FALSE(fs::exists(vault / "Missing folder"));

    // Nothing to write for a task without a link, or one the list does not hold.
    auto state = stateWith({task(3, "unlinked")}, {}, vaultPath);
    EXPECT_TRUE(reduced(state, Tasks::WriteToObsidian{Uuid::fromInt(3)}).isNone());
    EXPECT_TRUE(reduced(state, Tasks::WriteToObsidian{Uuid::fromInt(9)}).isNone());
}

TEST_F(TaskNotesTest, OpeningANoteChangesNoStateAndSendsTheNoteApplicationsUrl) {
    std::vector<std::string> opened;
    // The URLs arrive from effects, so the list is guarded by a lock and sorted before comparing,
    // as the two opens may finish in either order.
    std::mutex mutex;
    auto desktop = ObsidianDesktop::unavailable();
    desktop.openUrl = [&](const std::string& url) {
        std::lock_guard lock(mutex);
        opened.push_back(url);
    };
    auto store = storeWith(stateWith({task(1, "t")}, {}, vaultPath), Date(), ObsidianClient::live(desktop));
    store->send(Tasks::OpenInObsidian{"Projects/My Note.md"});
    store->send(Tasks::OpenInObsidian{"R&D"});
    waitForEffects(*store);
    std::sort(opened.begin(), opened.end());
    // The path is percent-encoded: the space becomes %20 and & becomes %26, while the slash is
    // kept.
    EXPECT_EQ(opened,
              (std::vector<std::string>{"obsidian://open?file=Projects/My%20Note.md", "obsidian://open?file=R%26D"}));
}

}  // namespace
}  // namespace tavlen
