/*
 * Builds a fixed-width edit form from one task, keeping its id and original title and notes. The
 * focus-length switch and spin box write to the tasks store at once on each change, so those
 * changes stand even if Cancel follows. Title and notes leave only through the save callback, as
 * the texts the user left. Cancel only calls its callback.
 */
#include "ui/tasks/TaskEditView.h"

#include "ui/EditorText.h"
#include "ui/Theme.h"
#include "ui/tasks/TaskListStyle.h"
#include "ui/tasks/ToggleSwitch.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace tavlen {

TaskEditView::TaskEditView(const TavlenTask& task, Store store, SaveCallback onSave, std::function<void()> onCancel,
                           QWidget* parent)
    : QWidget(parent),
      taskId_(task.id),
      originalTitle_(task.title),
      originalNotes_(task.notes),
      store_(std::move(store)),
      onSave_(std::move(onSave)),
      onCancel_(std::move(onCancel)),
      title_(new QLineEdit(this)),
      notes_(new QPlainTextEdit(this)),
      useCustomDuration_(new ToggleSwitch(this)),
      customDuration_(new QSpinBox(this)),
      cancel_(new QPushButton(QStringLiteral("Cancel"), this)),
      save_(new QPushButton(QStringLiteral("Save"), this)) {
    setObjectName(QStringLiteral("taskEditView"));
    setPalette(Theme::darkPalette());
    // A fixed width lets the card around it keep the same size whatever the title's length.
    setFixedWidth(300);

    auto* heading = new QLabel(QStringLiteral("Edit Task"), this);
    heading->setFont(Theme::font(Theme::TextStyle::headline));
    heading->setAlignment(Qt::AlignCenter);

    title_->setPlaceholderText(QStringLiteral("Title"));
    title_->setAccessibleName(title_->placeholderText());
    title_->setText(QString::fromStdString(task.title));
    title_->setCursorPosition(0);  // a long title shows its beginning

    notes_->setPlainText(QString::fromStdString(task.notes));
    notes_->setPlaceholderText(QStringLiteral("Notes"));
    notes_->setAccessibleName(notes_->placeholderText());
    notes_->setFixedHeight(100);
    TaskListStyle::outlineEditor(*notes_);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: rgba(128, 128, 128, 90);"));

    auto* switchLabel = new QLabel(QStringLiteral("Custom Focus Duration"), this);
    useCustomDuration_->setAccessibleName(switchLabel->text());
    customDuration_->setAccessibleName(QStringLiteral("Focus minutes"));
    auto* switchRow = new QHBoxLayout;
    switchRow->addStretch();
    switchRow->addWidget(switchLabel);
    switchRow->addWidget(useCustomDuration_);
    switchRow->addStretch();

    // The starting values are set before the handlers are connected: opening sends nothing.
    const bool hasOwnLength = task.customFocusDurationMin.has_value();
    // A stored length outside the spin box's range is shown clamped. For example, 200 shows as
    // 120, and a task without its own length shows 25.
    const auto minutes = std::clamp<std::int64_t>(task.customFocusDurationMin.value_or(defaultFocusMinutes),
                                                  minimumFocusMinutes, maximumFocusMinutes);
    useCustomDuration_->setChecked(hasOwnLength);
    // The range is set before the value. With the spin box's default range, a value of 120 would
    // be cut down before the real range applied.
    customDuration_->setRange(minimumFocusMinutes, maximumFocusMinutes);
    customDuration_->setSingleStep(1);
    customDuration_->setValue(static_cast<int>(minutes));
    customDuration_->setSuffix(QStringLiteral(" min"));
    // Typed digits count once the entry is finished, not at every keystroke.
    customDuration_->setKeyboardTracking(false);
    customDuration_->setAlignment(Qt::AlignCenter);
    customDuration_->setVisible(hasOwnLength);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cancel_);
    buttons->addStretch();
    buttons->addWidget(save_);
    Theme::styleButton(*cancel_, Theme::ButtonStyle::bordered, Theme::ControlSize::small);
    Theme::styleButton(*save_, Theme::ButtonStyle::borderedProminent, Theme::ControlSize::small);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);
    layout->addWidget(heading);
    layout->addWidget(title_);
    layout->addWidget(notes_);
    layout->addWidget(divider);
    layout->addLayout(switchRow);
    layout->addWidget(customDuration_, 0, Qt::AlignHCenter);
    layout->addLayout(buttons);

    connect(useCustomDuration_, &QAbstractButton::toggled, this, [this](bool on) { customDurationToggled(on); });
    // With keyboard tracking off, this fires on each arrow step and once when a typed entry is
    // finished.
    connect(customDuration_, &QSpinBox::valueChanged, this, [this](int value) { customDurationStepped(value); });
    // Cancel does not undo focus lengths already sent to the store.
    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (onCancel_) onCancel_();
    });
    connect(save_, &QPushButton::clicked, this, [this] {
        if (onSave_) onSave_(editedTitle(), editedNotes());
    });
}

void TaskEditView::customDurationToggled(bool on) {
    // Hiding the spin box while off keeps its value. Turning the switch back on sends that value
    // again.
    customDuration_->setVisible(on);
    // Turning the switch on stores the length it shows, so that the task keeps one and the
    // switch is on again the next time the sheet opens.
    std::optional<std::int64_t> duration;
    if (on) duration = customDuration_->value();
    // Off sends an empty duration, which removes the task's own length. On sends what the spin box
    // shows, for example 25 for a task that had none.
    store_.send(TasksFeature::UpdateTaskFocusDuration{taskId_, duration});
}

void TaskEditView::customDurationStepped(int minutes) {
    // Each step sends the whole new length. Stepping from 25 to 27 sends 26, then 27.
    store_.send(TasksFeature::UpdateTaskFocusDuration{taskId_, minutes});
}

// Text the user has not changed goes back as it came, byte for byte (the editors may
// normalise what they were given).
std::string TaskEditView::editedTitle() const {
    const QString shown = title_->text();
    // The comparison is made on QString. A title that survives conversion unchanged returns the
    // original bytes, and anything else the editor's UTF-8 text.
    return shown == QString::fromStdString(originalTitle_) ? originalTitle_ : shown.toStdString();
}

std::string TaskEditView::editedNotes() const {
    // Notes are read through EditorText::of rather than toPlainText, and compared with the
    // originals in the same way as the title.
    const QString shown = EditorText::of(*notes_->document());
    return shown == QString::fromStdString(originalNotes_) ? originalNotes_ : shown.toStdString();
}

}  // namespace tavlen
