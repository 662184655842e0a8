#pragma once

#include "base/ScopedStore.h"
#include "features/tasks/TasksFeature.h"
#include "model/TavlenTask.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QToolButton;

namespace tavlen {

class TaskProgressSlider;

// One task in the task list: completion mark, title, notes, the row's buttons and its
// progress slider. Each control sends one tasks action for this task; a progress being
// edited (dragged, or moved by a held key) stays in the row until the edit ends and is
// then sent once.
class TaskRowView : public QWidget {
public:
    using Store = ScopedStore<TasksFeature::State, TasksFeature::Action>;

    // `onEdit` gets a copy of the task when its pencil is pressed.
    TaskRowView(Store store, std::function<void(const TavlenTask&)> onEdit, QWidget* parent = nullptr);

    // Shows `task` as it is now stored; `focused` stars it, `hasVault` offers the note menu.
    // A row given another task drops the edit of the one it showed.
    void setTask(const TavlenTask& task, bool focused, bool hasVault);
    const TavlenTask& task() const { return task_; }

    // The value of an edit in progress, shown in place of the stored progress.
    const std::optional<double>& draggingProgress() const { return draggingProgress_; }
    // The progress as a whole percentage, truncated toward zero and not clamped: 0.999 → "99%".
    static QString percentText(double progress);

    QToolButton* completionButton() const { return completion_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* notesIndicator() const { return notesIndicator_; }
    QLabel* notesPreview() const { return notesPreview_; }
    QToolButton* editButton() const { return edit_; }
    QToolButton* noteMenuButton() const { return noteMenu_; }
    QToolButton* starButton() const { return star_; }
    QToolButton* deleteButton() const { return delete_; }
    TaskProgressSlider* progressSlider() const { return slider_; }
    QLabel* progressLabel() const { return percent_; }
    QAction* openNoteAction() const { return openNote_; }
    QAction* syncNoteAction() const { return syncNote_; }
    QAction* linkFileAction() const { return linkFile_; }
    // The controls Tab reaches, in order.
    std::vector<QWidget*> focusOrder() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showProgress();
    void showNotesPreview();
    double progressValue() const;
    void progressEditingChanged(bool editing);
    std::string vaultPath() const;

    Store store_;
    std::function<void(const TavlenTask&)> onEdit_;
    TavlenTask task_;
    bool focused_ = false;
    bool hasVault_ = false;
    bool shown_ = false;
    std::optional<double> draggingProgress_;

    QToolButton* completion_;
    QLabel* title_;
    QLabel* notesIndicator_;
    QToolButton* edit_;
    QToolButton* noteMenu_;
    QToolButton* star_;
    QToolButton* delete_;
    QLabel* notesPreview_;
    TaskProgressSlider* slider_;
    QLabel* percent_;
    QAction* openNote_;
    QAction* syncNote_;
    QAction* linkFile_;
};

}  // namespace tavlen
