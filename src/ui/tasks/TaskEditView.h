#pragma once

#include "base/ScopedStore.h"
#include "base/Uuid.h"
#include "features/tasks/TasksFeature.h"
#include "model/TavlenTask.h"

#include <QWidget>

#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace tavlen {

class ToggleSwitch;

// The edit sheet of one task: its title and notes, handed to `onSave`, and its own focus
// length, which goes to the store at every change while the sheet is open. It starts
// from the task as it was when opened and does not follow later changes of it.
class TaskEditView : public QWidget {
public:
    using Store = ScopedStore<TasksFeature::State, TasksFeature::Action>;
    using SaveCallback = std::function<void(std::string title, std::string notes)>;

    static constexpr int defaultFocusMinutes = 25;
    static constexpr int minimumFocusMinutes = 1;
    static constexpr int maximumFocusMinutes = 120;

    TaskEditView(const TavlenTask& task, Store store, SaveCallback onSave, std::function<void()> onCancel,
                 QWidget* parent = nullptr);

    QLineEdit* titleField() const { return title_; }
    QPlainTextEdit* notesEditor() const { return notes_; }
    ToggleSwitch* customDurationSwitch() const { return useCustomDuration_; }
    QSpinBox* customDurationStepper() const { return customDuration_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    void customDurationToggled(bool on);
    void customDurationStepped(int minutes);
    std::string editedTitle() const;
    std::string editedNotes() const;

    Uuid taskId_;
    std::string originalTitle_;
    std::string originalNotes_;
    Store store_;
    SaveCallback onSave_;
    std::function<void()> onCancel_;
    QLineEdit* title_;
    QPlainTextEdit* notes_;
    ToggleSwitch* useCustomDuration_;
    QSpinBox* customDuration_;
    QPushButton* cancel_;
    QPushButton* save_;
};

}  // namespace tavlen
