#pragma once

#include "base/ScopedStore.h"
#include "base/Subscription.h"
#include "base/Uuid.h"
#include "features/tasks/TasksFeature.h"
#include "model/TavlenTask.h"

#include <QTimer>
#include <QWidget>

#include <optional>
#include <string>

class QLabel;
class QToolButton;

namespace tavlen {

class ElidedLabel;
class NotesEditor;

// The panel of the task the task list focuses: its title, a place for the timer panel,
// and an editor of its notes with the menu of its linked note.
//
// Typed notes are sent one second after the last keystroke, and only to the task they
// were typed for: a change of the focused task, or a sync from the note, drops an unsent
// edit. While no edit waits, the editor follows the task's notes in the task list.
// The panel lives as long as the root view; it is only hidden while no task is focused.
class FocusedTaskPanel : public QWidget {
public:
    using Store = ScopedStore<TasksFeature::State, TasksFeature::Action>;
    static constexpr int sendDelayMs = 1000;

    explicit FocusedTaskPanel(Store store, QWidget* parent = nullptr);

    // Holds the timer panel while this panel is shown.
    QWidget* timerSlot() const { return timerSlot_; }
    NotesEditor* notesEditor() const { return editor_; }
    ElidedLabel* titleLabel() const { return title_; }
    QWidget* syncedMark() const { return syncedMark_; }
    QToolButton* noteMenuButton() const { return noteMenu_; }
    // True while typed notes wait for their send.
    bool hasUnsentNotes() const { return unsentFor_.has_value(); }
    // Sends the notes that wait, without waiting for the second to pass (before quitting).
    void sendUnsentNotesNow();

private:
    struct Shown {
        std::optional<Uuid> focusedID;
        std::optional<TavlenTask> task;
        std::string vaultPath;
        bool operator==(const Shown&) const = default;
    };
    static Shown select(const TasksFeature::State& state);

    QWidget* buildTitleLine();
    QWidget* buildNotesSection();
    void render(const Shown& shown);
    void notesTyped();
    void sendNotes();
    void dropUnsentNotes();
    std::optional<TavlenTask> focusedTask() const;
    void openInObsidian();
    void syncFromNote();
    void linkFile();

    Store store_;
    ElidedLabel* title_ = nullptr;
    QWidget* timerSlot_ = nullptr;
    QWidget* syncedMark_ = nullptr;
    QToolButton* noteMenu_ = nullptr;
    NotesEditor* editor_ = nullptr;
    QTimer sendTimer_;
    std::optional<Uuid> shownID_;    // the focused task the editor was last loaded for
    std::optional<Uuid> unsentFor_;  // the task of the edit that waits for its send
    Subscription observation_;
};

}  // namespace tavlen
