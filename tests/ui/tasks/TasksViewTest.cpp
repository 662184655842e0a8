/*
 * Drives the tasks screen through its widgets, using the fixture's view, store, recorded actions
 * in sent, and helpers such as open, task, stored, commitText and settle, and checks both the
 * actions sent and the resulting tasks state. It covers the add form, the filter segments, the
 * focus-switch memo dialog, the edit sheet, the row controls and what screen readers and dictation
 * see. Most steps act on the widget, read sentOf for the matching TasksFeature action, then read
 * tasksState or stored. Tests that open a dimmed layer call settle after it closes, before the
 * next step.
 */
#include "TasksViewFixture.h"
#include "support/AnotherHolder.h"
#include "ui/AssistiveTool.h"
#include "ui/WidgetSnapshot.h"
#include "ui/tasks/DimmingOverlay.h"
#include "ui/tasks/TaskEditView.h"
#include "ui/tasks/TaskRowView.h"
#include "ui/tasks/TaskSwitchMemoView.h"

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace tavlen {
namespace {

using T = TasksFeature;

// Adds helpers on top of the fixture so tests can read a section's titles and act on rows or
// dimmed layers by a single call.
class TasksViewTest : public testing::TasksViewFixture {
protected:
    // Returns the titles shown in one section, top to bottom, read from each row's title label;
    // the result is empty when the section lists no rows.
    std::vector<std::string> titles(TaskType type) const {
        std::vector<std::string> result;
        for (auto* row : view->rows(type)) result.push_back(row->titleLabel()->text().toStdString());
        return result;
    }

    // Clicks the star of the row whose task id is Uuid::fromInt(n); row must exist, since its
    // result is dereferenced unchecked.
    void star(std::uint64_t n) { QTest::mouseClick(view->row(Uuid::fromInt(n))->starButton(), Qt::LeftButton); }
    // Clicks the layer at (4, 4), near its top-left corner and away from the card, so the click
    // lands on the dimmed area rather than on the dialog or sheet.
    void tapDimmedLayer(DimmingOverlay* layer) { QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(4, 4)); }
};

TEST_F(TasksViewTest, AddFormIgnoresAnEmptyTitleKeepsWhiteSpaceAndStartsAfreshAfterAdding) {
    open({});
    auto* title = view->newTaskTitleField();
    auto* type = view->newTaskTypePicker();
    auto* notes = view->newTaskNotesField();
    ASSERT_EQ(type->count(), 2);
    EXPECT_EQ(type->itemText(0), "ToDo");
    EXPECT_EQ(type->itemText(1), "NotToDo");
    EXPECT_EQ(title->placeholderText(), "New task...");
    EXPECT_EQ(notes->placeholderText(), "Notes (optional)...");

    // No title: nothing is sent and the other fields keep what was entered.
    QTest::keyClicks(notes, "why not");
    // Choose NotToDo so the later add can show that the chosen type is kept across the rejected
    // attempt.
    type->setCurrentIndex(1);
    QTest::mouseClick(view->addButton(), Qt::LeftButton);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(notes->text(), "why not");
    EXPECT_EQ(type->currentText(), "NotToDo");

    // Return adds nothing, in either field.
    QTest::keyClicks(title, "   ");
    // The title now holds three spaces, so Return is refused for its own sake and not because the
    // title is empty.
    QTest::keyClick(title, Qt::Key_Return);
    QTest::keyClick(notes, Qt::Key_Return);
    EXPECT_TRUE(sent.empty());

    // A title of spaces is a title, added as typed, and the form starts afresh.
    QTest::mouseClick(view->addButton(), Qt::LeftButton);
    // Exactly one AddTask, carrying the spaces untrimmed, the chosen NotToDo type and the notes
    // typed at the start.
    const auto added = sentOf<T::AddTask>();
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0], (T::AddTask{"   ", TaskType::notTodo, "why not"}));
    EXPECT_EQ(title->text(), "");
    EXPECT_EQ(notes->text(), "");
    // After adding, the picker falls back to its first item.
    EXPECT_EQ(type->currentText(), "ToDo");
    EXPECT_EQ(titles(TaskType::notTodo), std::vector<std::string>{"   "});

    // A task appended last is listed last in its section.
    commitText(title, "日本語のタスク");
    QTest::mouseClick(view->addButton(), Qt::LeftButton);
    QTest::keyClicks(title, "Second");
    QTest::mouseClick(view->addButton(), Qt::LeftButton);
    EXPECT_EQ(titles(TaskType::todo), (std::vector<std::string>{"日本語のタスク", "Second"}));
    EXPECT_EQ(tasksState().tasks.get().size(), 3u);
}

// Screen readers know each field of the form by its name, and dictation fills it as typing
// does; the type picker is read by its name with the chosen type as its value.
TEST_F(TasksViewTest, TheAddFormIsReadByNameAndTakesDictatedText) {
    open({});
    // Each form control paired with the accessible name a screen reader must read for it.
    const std::pair<QWidget*, const char*> names[] = {
        {view->newTaskTitleField(), "New task title"},
        {view->newTaskTypePicker(), "New task type"},
        {view->newTaskNotesField(), "New task notes"},
    };
    for (const auto& [control, name] : names) {
        EXPECT_EQ(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name).toStdString(), name);
    }
    // The picker's accessible interface is kept to read its value again after the add.
    auto* type = QAccessible::queryAccessibleInterface(view->newTaskTypePicker());
    EXPECT_EQ(type->role(), QAccessible::ComboBox);
    EXPECT_EQ(type->text(QAccessible::Value), "ToDo");

    // replaceText sets the whole field at once, as dictation does, and must report success.
    ASSERT_TRUE(testing::replaceText(*view->newTaskTitleField(), "口述したタスク"));
    ASSERT_TRUE(testing::replaceText(*view->newTaskNotesField(), "dictated notes"));
    view->newTaskTypePicker()->setFocus();
    QTest::keyClick(view->newTaskTypePicker(), Qt::Key_Down);
    EXPECT_EQ(type->text(QAccessible::Name), "New task type");
    EXPECT_EQ(type->text(QAccessible::Value), "NotToDo");
    // A pressed button is let go, and clicks, a moment later.
    ASSERT_TRUE(testing::performAction(*view->addButton(), QAccessibleActionInterface::pressAction()));
    ASSERT_TRUE(testing::eventually([&] { return sentOf<T::AddTask>().size(); }, 1u));
    EXPECT_EQ(sentOf<T::AddTask>(), (std::vector<T::AddTask>{{"口述したタスク", TaskType::notTodo, "dictated notes"}}));
    // The form reset after adding also shows in the picker's accessible value.
    EXPECT_EQ(type->text(QAccessible::Value), "ToDo");
}

TEST_F(TasksViewTest, FilterPickerShowsTheRawValuesAndEachFilterKeepsBothSectionsInStoredOrder) {
    // Marks a copy of a task completed with full progress; the original is left untouched.
    auto done = [](TavlenTask t) {
        t.status = TaskStatus::completed;
        t.progress = 1;
        return t;
    };
    // Five tasks interleaved by type and status, so each filter must keep stored order within both
    // sections: B and C completed, A, D and E active.
    open({task(1, "A"), done(task(2, "B", TaskType::notTodo)), done(task(3, "C")), task(4, "D", TaskType::notTodo),
          task(5, "E")});
    EXPECT_EQ(view->filterButton(TaskFilter::all)->text(), "すべて");
    EXPECT_EQ(view->filterButton(TaskFilter::active)->text(), "進行中");
    EXPECT_EQ(view->filterButton(TaskFilter::completed)->text(), "完了済み");
    // The active filter is the one checked when the view opens.
    EXPECT_TRUE(view->filterButton(TaskFilter::active)->isChecked());

    struct Case {
        TaskFilter filter;
        std::vector<std::string> todo;
        std::vector<std::string> notTodo;
    };
    // The view opens on active, and this order makes every click change the filter: completed,
    // then all, then back to active.
    const std::vector<Case> cases{
        {TaskFilter::completed, {"C"}, {"B"}},
        {TaskFilter::all, {"A", "C", "E"}, {"B", "D"}},
        {TaskFilter::active, {"A", "E"}, {"D"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.filter)));
        QTest::mouseClick(view->filterButton(c.filter), Qt::LeftButton);
        EXPECT_EQ(tasksState().taskFilter, c.filter);
        // Exactly one segment is checked, the one just clicked.
        for (auto filter : allTaskFilters()) EXPECT_EQ(view->filterButton(filter)->isChecked(), filter == c.filter);
        EXPECT_EQ(titles(TaskType::todo), c.todo);
        EXPECT_EQ(titles(TaskType::notTodo), c.notTodo);
        // Both section headers stay visible under every filter.
        EXPECT_TRUE(view->sectionHeader(TaskType::todo)->isVisible());
        EXPECT_TRUE(view->sectionHeader(TaskType::notTodo)->isVisible());
    }

    // Under "進行中" a task completed from its row leaves the list at once; its section stays.
    QTest::mouseClick(view->row(Uuid::fromInt(4))->completionButton(), Qt::LeftButton);
    EXPECT_EQ(sentOf<T::ToggleTaskCompletion>().size(), 1u);
    EXPECT_TRUE(titles(TaskType::notTodo).empty());
    // The header keeps its text and stays visible although its section has no rows.
    EXPECT_EQ(view->sectionHeader(TaskType::notTodo)->text(), "NotToDo");
    EXPECT_TRUE(view->sectionHeader(TaskType::notTodo)->isVisible());
    settle();
}

// A segment checked by a screen reader's toggle or by Space sets the filter as a click does;
// the filter that the view shows for another sender's change is not sent back.
TEST_F(TasksViewTest, EveryWayOfCheckingAFilterSegmentSetsTheFilter) {
    auto done = task(2, "Done");
    done.status = TaskStatus::completed;
    open({task(1, "Open"), done});
    // Three ways to check a segment, each run against every filter below.
    const std::pair<const char*, std::function<void(QPushButton*)>> ways[] = {
        {"mouse", [](QPushButton* segment) { QTest::mouseClick(segment, Qt::LeftButton); }},
        {"Space", [](QPushButton* segment) { QTest::keyClick(segment, Qt::Key_Space); }},
        {"toggle",
         [](QPushButton* segment) {
             EXPECT_TRUE(testing::performAction(*segment, QAccessibleActionInterface::toggleAction()));
         }},
    };
    for (const auto& [way, check] : ways) {
        SCOPED_TRACE(way);
        // Each way's pass ends on active, so the first click of the next pass, on completed, is
        // again a change.
        for (const TaskFilter filter : {TaskFilter::completed, TaskFilter::all, TaskFilter::active}) {
            SCOPED_TRACE(std::string(rawValue(filter)));
            // Cleared per step so exactly one SetFilter, the one for this check, is expected.
            sent.clear();
            check(view->filterButton(filter));
            EXPECT_EQ(sentOf<T::SetFilter>(), std::vector<T::SetFilter>{{filter}});
            EXPECT_EQ(tasksState().taskFilter, filter);
            for (auto other : allTaskFilters()) EXPECT_EQ(view->filterButton(other)->isChecked(), other == filter);
            EXPECT_EQ(titles(TaskType::todo).size(), filter == TaskFilter::all ? 2u : 1u);
        }
    }

    // A filter change from the store itself, not from the view: the segments follow it, yet the
    // view sends nothing back.
    sent.clear();
    store->send(AppFeature::Tasks{T::SetFilter{TaskFilter::completed}});
    EXPECT_TRUE(view->filterButton(TaskFilter::completed)->isChecked());
    EXPECT_FALSE(view->filterButton(TaskFilter::active)->isChecked());
    EXPECT_EQ(titles(TaskType::todo), std::vector<std::string>{"Done"});
    EXPECT_TRUE(sent.empty());
}

TEST_F(TasksViewTest, StarringWhileATaskHasTheFocusAsksForAMemoAndTheDimmedLayerCancelsKeepingIt) {
    open({task(1, "設計"), task(2, "Review")});
    // Task 1 becomes focused with no memo dialog, since nothing was focused before.
    star(1);  // nothing focused: the focus moves at once
    EXPECT_EQ(tasksState().currentFocusedTaskID, Uuid::fromInt(1));
    EXPECT_EQ(view->memoLayer(), nullptr);

    // With task 1 focused, starring task 2 asks for a memo on task 1 before switching.
    star(2);
    ASSERT_NE(view->memoLayer(), nullptr);
    EXPECT_TRUE(view->memoLayer()->isVisible());
    // The dimmed layer covers the whole view.
    EXPECT_EQ(view->memoLayer()->geometry(), view->rect());
    auto* dialog = view->memoDialog();
    // The dialog's line names the task being left, task 1.
    EXPECT_EQ(dialog->previousTaskLine()->text(), "「設計」の進捗メモ");
    EXPECT_EQ(dialog->memoEditor()->placeholderText(), "どこまで進めましたか？（空欄でも可）");
    commitText(dialog->memoEditor(), "半分まで");

    // A tap on the dialog itself does nothing; one beside it cancels the switch.
    QTest::mouseClick(view->memoLayer(), Qt::LeftButton, {}, view->memoLayer()->card()->geometry().center());
    EXPECT_TRUE(tasksState().pendingSwitch.has_value());
    tapDimmedLayer(view->memoLayer());
    EXPECT_FALSE(tasksState().pendingSwitch.has_value());
    // Cancelling keeps task 1 focused and removes the layer, with one CancelTaskSwitch sent.
    EXPECT_EQ(tasksState().currentFocusedTaskID, Uuid::fromInt(1));
    EXPECT_EQ(view->memoLayer(), nullptr);
    EXPECT_EQ(sentOf<T::CancelTaskSwitch>().size(), 1u);
    settle();

    // ... and keeps the memo for the next time; the dialog's own cancel empties it.
    star(2);
    ASSERT_NE(view->memoDialog(), nullptr);
    EXPECT_EQ(view->memoDialog()->memoEditor()->toPlainText(), "半分まで");
    // The dialog's own Cancel button ends the switch and, unlike the tap, discards the memo.
    QTest::mouseClick(view->memoDialog()->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(tasksState().pendingSwitch.has_value());
    EXPECT_EQ(view->memoDialog(), nullptr);
    settle();
    star(2);
    ASSERT_NE(view->memoDialog(), nullptr);
    EXPECT_EQ(view->memoDialog()->memoEditor()->toPlainText(), "");

    // Confirming sends the memo as typed, non-breaking spaces kept, moves the focus and
    // empties the field.
    QTest::keyClicks(view->memoDialog()->memoEditor(), " done ");
    commitText(view->memoDialog()->memoEditor(), "\u00A0;)");
    QTest::mouseClick(view->memoDialog()->confirmButton(), Qt::LeftButton);
    const auto confirmed = sentOf<T::ConfirmTaskSwitch>();
    ASSERT_EQ(confirmed.size(), 1u);
    EXPECT_EQ(confirmed[0].memo, " done \u00A0;)");
    EXPECT_EQ(tasksState().currentFocusedTaskID, Uuid::fromInt(2));
    // The memo is appended to task 1's notes after a closing bracket and a space, so its own
    // leading space gives two spaces after the bracket.
    EXPECT_TRUE(stored(1).notes.ends_with("]  done \u00A0;)"));
    EXPECT_EQ(view->memoLayer(), nullptr);
    settle();
    // Task 2 is now focused, so starring task 1 asks for a memo again, and the editor starts
    // empty.
    star(1);
    ASSERT_NE(view->memoDialog(), nullptr);
    EXPECT_EQ(view->memoDialog()->memoEditor()->toPlainText(), "");

    // An empty memo still confirms.
    QTest::mouseClick(view->memoDialog()->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(sentOf<T::ConfirmTaskSwitch>().back().memo, "");
    EXPECT_EQ(tasksState().currentFocusedTaskID, Uuid::fromInt(1));
    settle();
}

// A memo appended to a task without notes begins them with a line break: the row shows
// the memo, and the notes stay as stored.
TEST_F(TasksViewTest, TheNotesPreviewShowsTheFirstLineThatIsNotBlank) {
    // Task 1 starts focused and has no notes.
    open({task(1, "Left"), task(2, "Next")}, Uuid::fromInt(1));
    star(2);
    ASSERT_NE(view->memoDialog(), nullptr);
    commitText(view->memoDialog()->memoEditor(), "half done");
    QTest::mouseClick(view->memoDialog()->confirmButton(), Qt::LeftButton);
    settle();
    const std::string notes = stored(1).notes;
    // Task 1 had no notes, so its notes now begin with a line break before the bracketed entry and
    // end with the memo.
    ASSERT_TRUE(notes.starts_with("\n[") && notes.ends_with("] half done")) << notes;
    auto* row = view->row(Uuid::fromInt(1));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->notesIndicator()->isVisible());
    EXPECT_TRUE(row->notesPreview()->isVisible());
    // The preview skips the blank first line and shows the notes from the bracket on, i.e.
    // everything after the leading line break.
    EXPECT_EQ(row->notesPreview()->text().toStdString(), notes.substr(1));
}

TEST_F(TasksViewTest, MemoDialogLiesAboveTheEditSheetAndNamesADeletedTaskPreviousTask) {
    open({task(1, "Left"), task(2, "Next")}, Uuid::fromInt(1));
    // The edit sheet for task 2 is opened first, so the memo layer must appear over it.
    QTest::mouseClick(view->row(Uuid::fromInt(2))->editButton(), Qt::LeftButton);
    ASSERT_NE(view->editLayer(), nullptr);

    // The switch comes from elsewhere (the sheet covers the stars).
    store->send(AppFeature::Tasks{T::PrepareTaskSwitch{Uuid::fromInt(2)}});
    ASSERT_NE(view->memoLayer(), nullptr);
    // The widget at the view's centre belongs to the memo layer, so the memo layer lies above the
    // edit sheet there.
    const QPoint middle = view->rect().center();
    EXPECT_TRUE(view->memoLayer()->isAncestorOf(view->childAt(middle)) || view->childAt(middle) == view->memoLayer());
    EXPECT_EQ(view->memoDialog()->previousTaskLine()->text(), "「Left」の進捗メモ");

    // Deleting the task being left while the dialog is open keeps the dialog, which then names it
    // with a fallback title.
    store->send(AppFeature::Tasks{T::DeleteTask{Uuid::fromInt(1)}});
    ASSERT_NE(view->memoDialog(), nullptr);
    EXPECT_EQ(view->memoDialog()->previousTaskLine()->text(), "「Previous Task」の進捗メモ");

    // Dismissing the dialog leaves the sheet open beneath it.
    tapDimmedLayer(view->memoLayer());
    EXPECT_EQ(view->memoLayer(), nullptr);
    ASSERT_NE(view->editLayer(), nullptr);
    EXPECT_TRUE(view->editLayer()->isVisible());
    settle();
}

TEST_F(TasksViewTest, EditSheetSavesTitleAndNotesAndClosesWithoutSavingOtherwise) {
    auto withNotes = task(1, "Draft");
    // The notes hold a no-break space, to show that saving unchanged text keeps it as is.
    withNotes.notes = "old\u00A0notes";
    open({withNotes, task(2, "Other")});
    auto* row = view->row(Uuid::fromInt(1));
    QTest::mouseClick(row->editButton(), Qt::LeftButton);
    ASSERT_NE(view->editSheet(), nullptr);
    EXPECT_TRUE(view->editLayer()->isVisible());
    EXPECT_EQ(view->editSheet()->titleField()->text(), "Draft");

    // Untouched text goes back byte for byte.
    QTest::mouseClick(view->editSheet()->saveButton(), Qt::LeftButton);
    ASSERT_EQ(sentOf<T::UpdateTask>().size(), 1u);
    // Saving untouched fields sends the title and notes exactly as stored, and closes the sheet.
    EXPECT_EQ(sentOf<T::UpdateTask>()[0], (T::UpdateTask{Uuid::fromInt(1), "Draft", "old\u00A0notes"}));
    EXPECT_EQ(view->editLayer(), nullptr);
    settle();

    // Typed text is saved as typed, an emptied title included.
    QTest::mouseClick(view->row(Uuid::fromInt(1))->editButton(), Qt::LeftButton);
    auto* sheet = view->editSheet();
    // Selecting all and pressing Backspace empties the title; an empty title is still saved.
    sheet->titleField()->selectAll();
    QTest::keyClick(sheet->titleField(), Qt::Key_Backspace);
    // Ctrl+End puts the caret at the end of the notes so the committed text is appended.
    QTest::keyClick(sheet->notesEditor(), Qt::Key_End, Qt::ControlModifier);
    commitText(sheet->notesEditor(), " と追記");
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    EXPECT_EQ(stored(1).title, "");
    EXPECT_EQ(stored(1).notes, "old\u00A0notes と追記");
    settle();

    // Cancel and a tap beside the sheet close it and save nothing.
    for (bool byTap : {false, true}) {
        QTest::mouseClick(view->row(Uuid::fromInt(2))->editButton(), Qt::LeftButton);
        QTest::keyClicks(view->editSheet()->titleField(), " changed");
        if (byTap) {
            tapDimmedLayer(view->editLayer());
        } else {
            QTest::mouseClick(view->editSheet()->cancelButton(), Qt::LeftButton);
        }
        EXPECT_EQ(view->editLayer(), nullptr);
        EXPECT_EQ(stored(2).title, "Other");
        settle();
    }
    // Only the two saves above sent UpdateTask; neither closing way added one.
    EXPECT_EQ(sentOf<T::UpdateTask>().size(), 2u);

    // The sheet holds its copy: saving a task deleted meanwhile still names it.
    QTest::mouseClick(view->row(Uuid::fromInt(2))->editButton(), Qt::LeftButton);
    store->send(AppFeature::Tasks{T::DeleteTask{Uuid::fromInt(2)}});
    ASSERT_NE(view->editSheet(), nullptr);
    QTest::mouseClick(view->editSheet()->saveButton(), Qt::LeftButton);
    EXPECT_EQ(sentOf<T::UpdateTask>().back().id, Uuid::fromInt(2));
    // The update for the deleted task does not bring it back: one task remains.
    EXPECT_EQ(tasksState().tasks.get().size(), 1u);
    settle();
}

TEST_F(TasksViewTest, RowControlsSendTheirActionForTheRowsTask) {
    auto linked = task(1, "Linked");
    // Task 1 is linked to a note path, so opening its note uses that path; task 2 has none and is
    // opened by its title.
    linked.obsidianPath = "Projects/Linked.md";
    auto unlinked = task(2, "Plain");
    unlinked.notes = "first line\nsecond line";
    // Task 1 starts focused and the vault path is "/vault", which sync and link actions carry.
    open({linked, unlinked}, Uuid::fromInt(1), "/vault");
    auto* first = view->row(Uuid::fromInt(1));
    auto* second = view->row(Uuid::fromInt(2));

    // Notes show as an indicator and a one-line preview, whether linked or not.
    EXPECT_FALSE(first->notesIndicator()->isVisible());
    EXPECT_FALSE(first->notesPreview()->isVisible());
    EXPECT_TRUE(second->notesIndicator()->isVisible());
    // The preview shows only the first line of task 2's two-line notes.
    EXPECT_TRUE(second->notesPreview()->text().startsWith("first line"));
    EXPECT_FALSE(second->notesPreview()->text().contains("second"));
    // The star says what it does, to screen readers and on hover.
    EXPECT_EQ(first->starButton()->accessibleName(), "Focused task");
    EXPECT_EQ(second->starButton()->accessibleName(), "Focus on this task");
    EXPECT_EQ(first->starButton()->toolTip(), "Focused task");
    EXPECT_EQ(second->starButton()->toolTip(), "Focus on this task");

    struct Case {
        const char* control;
        std::function<void()> use;
        T::Action expected;
    };
    // Delete comes last because it removes row 2, whose pointer the earlier cases use.
    const std::vector<Case> cases{
        {"open linked note", [&] { first->openNoteAction()->trigger(); }, T::OpenInObsidian{"Projects/Linked.md"}},
        {"open by title", [&] { second->openNoteAction()->trigger(); }, T::OpenInObsidian{"Plain"}},
        {"sync", [&] { second->syncNoteAction()->trigger(); }, T::SyncWithObsidian{Uuid::fromInt(2), "/vault"}},
        {"link", [&] { first->linkFileAction()->trigger(); }, T::LinkFileTapped{Uuid::fromInt(1), "/vault"}},
        {"star of the focused task", [&] { QTest::mouseClick(first->starButton(), Qt::LeftButton); },
         T::PrepareTaskSwitch{Uuid::fromInt(1)}},
        {"delete", [&] { QTest::mouseClick(second->deleteButton(), Qt::LeftButton); }, T::DeleteTask{Uuid::fromInt(2)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        sent.clear();
        c.use();
        // Each control sends exactly one action, matching the expected one.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_TRUE(sent[0] == c.expected);
    }
    // The delete has taken row 2 off the list, and starring the focused task left no pending
    // switch.
    EXPECT_EQ(view->row(Uuid::fromInt(2)), nullptr);
    EXPECT_FALSE(tasksState().pendingSwitch.has_value());
    settle();

    // Without a vault there is no note menu.
    EXPECT_TRUE(view->row(Uuid::fromInt(1))->noteMenuButton()->isVisible());
    // Emptying the shared vault path hides the note menu once the view settles.
    testing::anotherHolder(tasksState().obsidianVaultPath).set("");
    settle();
    EXPECT_FALSE(view->row(Uuid::fromInt(1))->noteMenuButton()->isVisible());
}

// A screen reader presses the row's buttons and a dictation tool fills the memo and the
// edit sheet: each does what a click and typing do. A pressed button is let go, and
// clicks, a moment later.
TEST_F(TasksViewTest, EveryRowControlAndEveryDialogFieldAnswersAScreenReader) {
    // Task 1 starts focused and the vault is "/vault".
    open({task(1, "Now"), task(2, "Next")}, Uuid::fromInt(1), "/vault");
    // "All" keeps a completed task's row in the list.
    QTest::mouseClick(view->filterButton(TaskFilter::all), Qt::LeftButton);
    // Presses through the accessible action, then waits until at least one more action has been
    // sent, since the press is released later.
    const auto press = [&](QAbstractButton* button) {
        const auto before = sent.size();
        EXPECT_TRUE(testing::performAction(*button, QAccessibleActionInterface::pressAction()));
        EXPECT_TRUE(testing::eventually([&] { return sent.size() > before; }, true));
    };
    const auto named = [](QWidget* control) {
        return QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name).toStdString();
    };
    auto* row = view->row(Uuid::fromInt(2));
    // Every control in the row's focus order has an accessible name and is reachable by Tab;
    // objectName identifies a failing one.
    for (QWidget* control : row->focusOrder()) {
        EXPECT_FALSE(named(control).empty()) << control->objectName().toStdString();
        EXPECT_NE(control->focusPolicy() & Qt::TabFocus, 0) << control->objectName().toStdString();
    }
    // The buttons that show only a symbol explain it on hover, as they do to screen readers.
    const std::pair<QToolButton*, const char*> explained[] = {
        {row->completionButton(), "Mark as completed"},
        {row->editButton(), "Edit"},
        {row->noteMenuButton(), "Note actions"},
        {row->starButton(), "Focus on this task"},
        {row->deleteButton(), "Delete"},
    };
    // Each symbol-only button has the same text as its tooltip and its accessible description.
    for (const auto& [button, tip] : explained) {
        EXPECT_EQ(button->toolTip().toStdString(), tip) << button->objectName().toStdString();
        EXPECT_EQ(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Description).toStdString(), tip);
    }

    // Toggling task 2 completes it; the second press below turns it back to in progress.
    press(row->completionButton());
    EXPECT_EQ(sentOf<T::ToggleTaskCompletion>(), std::vector<T::ToggleTaskCompletion>{{Uuid::fromInt(2)}});
    EXPECT_EQ(stored(2).status, TaskStatus::completed);
    settle();
    // Row 2 is looked up again after settle rather than reusing the earlier pointer.
    press(view->row(Uuid::fromInt(2))->completionButton());
    EXPECT_EQ(stored(2).status, TaskStatus::inProgress);
    settle();

    // The memo asked for by a pressed star takes dictated text and a pressed confirm.
    press(view->row(Uuid::fromInt(2))->starButton());
    ASSERT_NE(view->memoDialog(), nullptr);
    // The memo editor is named after the task being left.
    EXPECT_EQ(named(view->memoDialog()->memoEditor()), "「Now」の進捗メモ");
    ASSERT_TRUE(testing::replaceText(*view->memoDialog()->memoEditor(), "口述メモ"));
    press(view->memoDialog()->confirmButton());
    EXPECT_EQ(sentOf<T::ConfirmTaskSwitch>(), std::vector<T::ConfirmTaskSwitch>{{"口述メモ"}});
    EXPECT_EQ(tasksState().currentFocusedTaskID, Uuid::fromInt(2));
    settle();

    // The edit sheet opened by a pressed pencil saves dictated text on a pressed Save.
    const auto before = sent.size();
    EXPECT_TRUE(testing::performAction(*view->row(Uuid::fromInt(1))->editButton(),
                                       QAccessibleActionInterface::pressAction()));
    ASSERT_TRUE(testing::eventually([&] { return view->editSheet() != nullptr; }, true));
    EXPECT_EQ(sent.size(), before);
    auto* sheet = view->editSheet();
    EXPECT_EQ(named(sheet->titleField()), "Title");
    EXPECT_EQ(named(sheet->notesEditor()), "Notes");
    EXPECT_EQ(sheet->notesEditor()->placeholderText(), "Notes");
    ASSERT_TRUE(testing::replaceText(*sheet->titleField(), "口述した題"));
    ASSERT_TRUE(testing::replaceText(*sheet->notesEditor(), "dictated\nnotes"));
    press(sheet->saveButton());
    // The save carries the dictated title and the notes with their line break.
    EXPECT_EQ(sentOf<T::UpdateTask>(), (std::vector<T::UpdateTask>{{Uuid::fromInt(1), "口述した題", "dictated\nnotes"}}));
    EXPECT_EQ(stored(1).title, "口述した題");
    settle();

    // Deleting task 1 through a pressed button sends one DeleteTask for it.
    press(view->row(Uuid::fromInt(1))->deleteButton());
    EXPECT_EQ(sentOf<T::DeleteTask>(), std::vector<T::DeleteTask>{{Uuid::fromInt(1)}});
    settle();
}

TEST_F(TasksViewTest, ACompletedTaskIsStruckThroughAndTitlesAreNeverMarkup) {
    // The title holds markup characters to show they are displayed literally.
    auto done = task(1, "<b>bold</b> & done");
    done.status = TaskStatus::completed;
    done.progress = 1;
    open({done, task(2, "open")});
    QTest::mouseClick(view->filterButton(TaskFilter::all), Qt::LeftButton);
    auto* row = view->row(Uuid::fromInt(1));
    // The label uses plain text, so the markup is shown as typed rather than rendered.
    EXPECT_EQ(row->titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(row->titleLabel()->text(), "<b>bold</b> & done");
    EXPECT_TRUE(row->titleLabel()->font().strikeOut());
    EXPECT_FALSE(view->row(Uuid::fromInt(2))->titleLabel()->font().strikeOut());
    // The button's name gives the current state and its tooltip the action a click will take.
    EXPECT_EQ(row->completionButton()->accessibleName(), "Completed");
    EXPECT_EQ(row->completionButton()->toolTip(), "Mark as not completed");

    QTest::mouseClick(row->completionButton(), Qt::LeftButton);
    EXPECT_EQ(sentOf<T::ToggleTaskCompletion>(), std::vector<T::ToggleTaskCompletion>{{Uuid::fromInt(1)}});
    // The same row's title loses its strike-through at once after the toggle.
    EXPECT_FALSE(row->titleLabel()->font().strikeOut());
    settle();
}

}  // namespace
}  // namespace tavlen
