/*
 * Builds the dialog shown when the focus moves to another task. It stacks a heading, a line naming
 * the task being left, a fixed-height memo editor and cancel and confirm buttons in a 320-pixel
 * column. The memo text lives with the caller: the constructor and setMemoText push text in, and
 * every edit the user makes goes out through onMemoTextChanged. settingText_ marks pushes made
 * from code, so the textChanged handler does not echo them back. Confirm comes from its button or
 * from Return or Enter reaching the widget, and cancel comes from its button.
 */
#include "ui/tasks/TaskSwitchMemoView.h"

#include "ui/EditorText.h"
#include "ui/Theme.h"
#include "ui/tasks/TaskListStyle.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavlen {

// The callbacks are moved into members here. Each one is checked for emptiness before it is
// called, so a caller may pass an empty function.
TaskSwitchMemoView::TaskSwitchMemoView(const std::string& previousTaskTitle, const std::string& memoText,
                                       std::function<void(std::string)> onMemoTextChanged,
                                       std::function<void()> onConfirm, std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent),
      previousTaskLine_(new QLabel(this)),
      memo_(new QPlainTextEdit(this)),
      cancel_(new QPushButton(QStringLiteral("キャンセル"), this)),
      confirm_(new QPushButton(QStringLiteral("保存して切り替え"), this)),
      onMemoTextChanged_(std::move(onMemoTextChanged)),
      onConfirm_(std::move(onConfirm)),
      onCancel_(std::move(onCancel)) {
    setObjectName(QStringLiteral("taskSwitchMemoView"));
    setPalette(Theme::darkPalette());
    setFixedWidth(320);

    auto* heading = new QLabel(QStringLiteral("タスクを切り替えます"), this);
    heading->setFont(Theme::font(Theme::TextStyle::headline));
    heading->setAlignment(Qt::AlignCenter);

    // A task title is shown as stored, never read as markup.
    previousTaskLine_->setTextFormat(Qt::PlainText);
    previousTaskLine_->setWordWrap(true);
    previousTaskLine_->setAlignment(Qt::AlignCenter);
    previousTaskLine_->setFont(Theme::font(Theme::TextStyle::subheadline));
    QPalette secondary = previousTaskLine_->palette();
    secondary.setColor(QPalette::WindowText, Theme::secondaryText());
    previousTaskLine_->setPalette(secondary);
    // This relies on memo_ already existing from the member initialisers, because
    // setPreviousTaskTitle also renames the editor.
    setPreviousTaskTitle(previousTaskTitle);

    memo_->setFixedHeight(100);
    memo_->setPlaceholderText(QStringLiteral("どこまで進めましたか？（空欄でも可）"));
    QPalette editor = memo_->palette();
    // Mid grey at alpha 128 of 255, so the placeholder shows at about half opacity.
    editor.setColor(QPalette::PlaceholderText, QColor(128, 128, 128, 128));
    memo_->setPalette(editor);
    TaskListStyle::outlineEditor(*memo_);
    // This runs before the textChanged connection below, so the starting text is never reported
    // back as an edit.
    setMemoText(memoText);
    connect(memo_, &QPlainTextEdit::textChanged, this, [this] {
        // The editor is read through EditorText::of, the same reading setMemoText compares
        // against. A caller echoing back the reported text therefore leaves the editor alone.
        if (!settingText_ && onMemoTextChanged_) onMemoTextChanged_(EditorText::of(*memo_->document()).toStdString());
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cancel_);
    buttons->addStretch();
    buttons->addWidget(confirm_);
    Theme::styleButton(*cancel_, Theme::ButtonStyle::bordered, Theme::ControlSize::small);
    Theme::styleButton(*confirm_, Theme::ButtonStyle::borderedProminent, Theme::ControlSize::small);
    confirm_->setDefault(true);
    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (onCancel_) onCancel_();
    });
    connect(confirm_, &QPushButton::clicked, this, [this] {
        if (onConfirm_) onConfirm_();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);
    layout->addWidget(heading);
    layout->addWidget(previousTaskLine_);
    layout->addWidget(memo_);
    layout->addLayout(buttons);
}

void TaskSwitchMemoView::setPreviousTaskTitle(const std::string& title) {
    // The label is plain text, so a title containing markup-like characters shows exactly as typed
    // between the fixed bracket and suffix.
    previousTaskLine_->setText(QStringLiteral("「") + QString::fromStdString(title) + QStringLiteral("」の進捗メモ"));
    // The editor is read by the line above it, which says whose memo it takes.
    memo_->setAccessibleName(previousTaskLine_->text());
}

void TaskSwitchMemoView::setMemoText(const std::string& text) {
    const QString next = QString::fromStdString(text);
    // Skipping equal text keeps the cursor and the undo history, both of which setPlainText would
    // reset.
    if (EditorText::of(*memo_->document()) == next) return;
    // The flag is set and cleared around the change so that the textChanged handler ignores it.
    settingText_ = true;
    memo_->setPlainText(next);
    settingText_ = false;
}

// This only sees keys that the focused child did not consume. Both the main Return key and the
// keypad Enter key confirm.
void TaskSwitchMemoView::keyPressEvent(QKeyEvent* event) {
    // Return reaches the dialog when the memo editor, which takes it for a new line, has no focus.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        if (onConfirm_) onConfirm_();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace tavlen
