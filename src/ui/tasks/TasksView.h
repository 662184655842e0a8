#pragma once

#include "base/ScopedStore.h"
#include "base/Subscription.h"
#include "base/Uuid.h"
#include "features/tasks/TaskListSlice.h"
#include "features/tasks/TasksFeature.h"
#include "model/TavlenTask.h"

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tavlen {

class DimmingOverlay;
class SegmentedPicker;
class TaskEditView;
class TaskListView;
class TaskRowView;
class TaskSwitchMemoView;

// The "Tasks" tab: a form for adding a task, the filter, and the filtered tasks in a
// to-do and a not-to-do section. The edit sheet and the switch memo dialog are drawn over
// it on a dimmed layer. It reads the task list through its store and changes it only by
// sending actions; the form's fields, the sheet and the memo text are its own.
class TasksView : public QWidget {
public:
    using Store = ScopedStore<TasksFeature::State, TasksFeature::Action>;

    explicit TasksView(Store store, QWidget* parent = nullptr);

    QLineEdit* newTaskTitleField() const { return newTaskTitle_; }
    QComboBox* newTaskTypePicker() const { return newTaskType_; }
    QLineEdit* newTaskNotesField() const { return newTaskNotes_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* filterButton(TaskFilter filter) const;
    QLabel* sectionHeader(TaskType type) const;
    // The rows that exist of one section, top to bottom: those of the tasks in view.
    std::vector<TaskRowView*> rows(TaskType type) const;
    // The row of a listed task while it is in view; none otherwise.
    TaskRowView* row(const Uuid& id) const;
    TaskListView* list() const { return list_; }
    // The open edit sheet and memo dialog with their dimmed layers; null while closed.
    DimmingOverlay* editLayer() const { return editLayer_; }
    TaskEditView* editSheet() const { return editSheet_; }
    DimmingOverlay* memoLayer() const { return memoLayer_; }
    TaskSwitchMemoView* memoDialog() const { return memoDialog_; }

private:
    QWidget* buildAddForm();
    QWidget* buildFilter();
    QWidget* buildList();
    void addTask();
    void render(const TaskListSlice& shown);
    void showFilter(TaskFilter filter);
    void showMemoDialog(const std::optional<std::string>& previousTaskTitle);
    void openEditSheet(const TavlenTask& task);
    void closeEditSheet();
    void closeMemoDialog();
    void confirmSwitch();
    void cancelSwitch();

    Store store_;
    QLineEdit* newTaskTitle_ = nullptr;
    QComboBox* newTaskType_ = nullptr;
    QLineEdit* newTaskNotes_ = nullptr;
    QPushButton* add_ = nullptr;
    SegmentedPicker* filter_ = nullptr;
    TaskListView* list_ = nullptr;
    DimmingOverlay* editLayer_ = nullptr;
    TaskEditView* editSheet_ = nullptr;
    DimmingOverlay* memoLayer_ = nullptr;
    TaskSwitchMemoView* memoDialog_ = nullptr;
    std::string memoText_;
    Subscription observation_;
};

}  // namespace tavlen
