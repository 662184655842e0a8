/*
 * Shows one task as a row of buttons, a wrapping title, a notes preview and a progress slider.
 * setTask fills every part from a task and skips the work when nothing it shows has changed. The
 * buttons and menu actions send store actions built from the task shown at click time, and the
 * edit button hands that task to the owner's callback. Values written by the slider are kept in
 * draggingProgress_ and shown instead of the stored progress; when the edit ends, one
 * UpdateProgress is sent. The notes preview is cut to the row's width again on every resize.
 */
#include "ui/tasks/TaskRowView.h"

#include "model/NotesPreview.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/tasks/TaskListStyle.h"
#include "ui/tasks/TaskProgressSlider.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace tavlen {
namespace {
constexpr int indent = 24;

// Plain-text format keeps any markup in the text literal; the secondary colour is set once, when
// the label is made.
QLabel* secondaryLabel(const QFont& font, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::secondaryText());
    label->setPalette(palette);
    return label;
}

// Tab focus only, so a click on a button does not give it keyboard focus.
QToolButton* plainButton(const QString& objectName, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// A button that shows only a symbol says what it does to screen readers and, on hover, to
// everyone else.
void describe(QToolButton& button, const QString& text) {
    button.setAccessibleName(text);
    button.setToolTip(text);
}
}  // namespace

TaskRowView::TaskRowView(Store store, std::function<void(const TavlenTask&)> onEdit, QWidget* parent)
    : QWidget(parent),
      store_(std::move(store)),
      onEdit_(std::move(onEdit)),
      completion_(plainButton(QStringLiteral("completionButton"), this)),
      title_(new QLabel(this)),
      notesIndicator_(secondaryLabel(Theme::font(Theme::TextStyle::caption), this)),
      edit_(plainButton(QStringLiteral("editButton"), this)),
      noteMenu_(plainButton(QStringLiteral("noteMenuButton"), this)),
      star_(plainButton(QStringLiteral("starButton"), this)),
      delete_(plainButton(QStringLiteral("deleteButton"), this)),
      notesPreview_(secondaryLabel(Theme::font(Theme::TextStyle::caption), this)),
      slider_(new TaskProgressSlider(this)),
      percent_(secondaryLabel(Theme::font(Theme::TextStyle::caption2), this)) {
    setObjectName(QStringLiteral("taskRow"));

    // Titles are data: shown as stored, never read as markup.
    title_->setObjectName(QStringLiteral("taskTitle"));
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    title_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    notesIndicator_->setObjectName(QStringLiteral("notesIndicator"));
    // The notes symbol is sized to the caption font's line height.
    const int captionSize = QFontMetrics(Theme::font(Theme::TextStyle::caption)).height();
    notesIndicator_->setPixmap(Symbols::pixmap(QStringLiteral("note.text"), captionSize, Theme::secondaryText(), 2.0));
    notesPreview_->setObjectName(QStringLiteral("notesPreview"));
    // Cut to the row's width rather than widening the row.
    notesPreview_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    percent_->setObjectName(QStringLiteral("progressLabel"));
    // A fixed width keeps the slider's length steady while the text changes, for example between
    // "9%" and "100%".
    percent_->setFixedWidth(34);
    percent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    slider_->setObjectName(QStringLiteral("progressSlider"));

    Theme::follow(*this, [this] {
        TaskListStyle::showSymbol(*edit_, QStringLiteral("pencil"), Theme::primaryText());
        TaskListStyle::showSymbol(*noteMenu_, QStringLiteral("shippingbox"), Theme::primaryText());
    });
    TaskListStyle::showSymbol(*delete_, QStringLiteral("trash"), Theme::red());
    describe(*edit_, QStringLiteral("Edit"));
    describe(*delete_, QStringLiteral("Delete"));
    describe(*noteMenu_, QStringLiteral("Note actions"));

    // The menu is parented to its button and is destroyed with it; InstantPopup opens it on a
    // plain click.
    auto* menu = new QMenu(noteMenu_);
    openNote_ = menu->addAction(QStringLiteral("Open in Obsidian"));
    syncNote_ = menu->addAction(QStringLiteral("Sync from Note"));
    menu->addSeparator();
    linkFile_ = menu->addAction(QStringLiteral("Link File..."));
    noteMenu_->setMenu(menu);
    noteMenu_->setPopupMode(QToolButton::InstantPopup);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(12);
    actions->addWidget(edit_);
    actions->addWidget(noteMenu_);
    actions->addWidget(star_);
    actions->addWidget(delete_);

    auto* mainLine = new QHBoxLayout;
    mainLine->addWidget(completion_);
    mainLine->addWidget(title_, 1);
    mainLine->addWidget(notesIndicator_);
    mainLine->addLayout(actions);

    auto* notesLine = new QHBoxLayout;
    notesLine->setContentsMargins(indent, 0, 0, 0);
    notesLine->addWidget(notesPreview_);

    // The progress line is a widget of fixed height, so the progress part adds the same height to
    // every row.
    auto* progressLine = new QWidget(this);
    progressLine->setFixedHeight(24);
    auto* progressLayout = new QHBoxLayout(progressLine);
    progressLayout->setContentsMargins(indent, 0, 0, 0);
    progressLayout->setSpacing(6);
    progressLayout->addWidget(slider_, 1);
    progressLayout->addWidget(percent_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(4);
    layout->addLayout(mainLine);
    layout->addLayout(notesLine);
    layout->addWidget(progressLine);

    // Each handler reads task_ when it is clicked, so a row that setTask gives to another task
    // needs no new connections.
    connect(completion_, &QToolButton::clicked, this,
            [this] { store_.send(TasksFeature::ToggleTaskCompletion{task_.id}); });
    connect(edit_, &QToolButton::clicked, this, [this] {
        if (onEdit_) onEdit_(task_);
    });
    // Falls back to the title when the task has no stored path.
    connect(openNote_, &QAction::triggered, this,
            [this] { store_.send(TasksFeature::OpenInObsidian{task_.obsidianPath.value_or(task_.title)}); });
    connect(syncNote_, &QAction::triggered, this, [this] {
        store_.send(TasksFeature::SyncWithObsidian{task_.id, vaultPath()});
    });
    connect(linkFile_, &QAction::triggered, this, [this] {
        store_.send(TasksFeature::LinkFileTapped{task_.id, vaultPath()});
    });
    connect(star_, &QToolButton::clicked, this, [this] { store_.send(TasksFeature::PrepareTaskSwitch{task_.id}); });
    connect(delete_, &QToolButton::clicked, this, [this] { store_.send(TasksFeature::DeleteTask{task_.id}); });

    // A written value only changes what is shown; nothing goes to the store until
    // progressEditingChanged sees the edit end.
    slider_->onValueWritten([this](double value) {
        draggingProgress_ = value;
        showProgress();
    });
    slider_->onEditingChanged([this](bool editing) { progressEditingChanged(editing); });
}

// Returns early when the same task, focus and vault setting are already shown; shown_ makes the
// first call pass even if its task equals the default task_.
void TaskRowView::setTask(const TavlenTask& task, bool focused, bool hasVault) {
    if (shown_ && task == task_ && focused == focused_ && hasVault == hasVault_) return;
    // A different id means the row is being reused for another task. The pending drag value and
    // the slider's edit are dropped without a commit, so an old drag is not sent under the new
    // task's id.
    if (task.id != task_.id) {
        draggingProgress_.reset();
        slider_->cancelDrag();
    }
    shown_ = true;
    task_ = task;
    focused_ = focused;
    hasVault_ = hasVault;
    const bool completed = task.status == TaskStatus::completed;

    TaskListStyle::showSymbol(*completion_,
                             completed ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
                             completed ? Theme::green() : Theme::secondaryText(), 18);
    // Read as the state, like a check box; the tooltip says what a click does.
    completion_->setAccessibleName(completed ? QStringLiteral("Completed") : QStringLiteral("Not completed"));
    completion_->setToolTip(completed ? QStringLiteral("Mark as not completed") : QStringLiteral("Mark as completed"));

    title_->setText(QString::fromStdString(task.title));
    QFont titleFont = font();
    titleFont.setStrikeOut(completed);
    title_->setFont(titleFont);
    // An open task's title takes the theme's text colour and follows it.
    QPalette titlePalette;
    if (completed) titlePalette.setColor(QPalette::WindowText, Theme::secondaryText());
    title_->setPalette(titlePalette);

    // The indicator and preview show only when there are notes; the preview text is recut either
    // way.
    const bool hasNotes = !task.notes.empty();
    notesIndicator_->setVisible(hasNotes);
    notesPreview_->setVisible(hasNotes);
    showNotesPreview();

    // Without a vault, the note menu button is hidden.
    noteMenu_->setVisible(hasVault);
    TaskListStyle::showSymbol(*star_, focused ? QStringLiteral("star.fill") : QStringLiteral("star"),
                             focused ? Theme::yellow() : Theme::secondaryText());
    describe(*star_, focused ? QStringLiteral("Focused task") : QStringLiteral("Focus on this task"));

    // showProgress prefers a drag value to the stored progress, so an update for the same task
    // during a drag does not move the thumb back.
    showProgress();
}

// The row's controls in the order they appear, left to right along the main line, then the slider;
// the note button is included even while hidden.
std::vector<QWidget*> TaskRowView::focusOrder() const {
    return {completion_, edit_, noteMenu_, star_, delete_, slider_};
}

// A drag's value takes the place of the stored progress until the edit ends.
double TaskRowView::progressValue() const { return draggingProgress_.value_or(task_.progress); }

void TaskRowView::showProgress() {
    slider_->setValue(progressValue());
    percent_->setText(percentText(progressValue()));
}

// Truncates toward zero, so 0.999 gives "99%" and -0.015 gives "-1%". The progress is not clamped
// here, unlike in the slider, so 1.5 reads as "150%". NaN, infinities and numbers beyond long long
// get the dash text instead of a conversion.
QString TaskRowView::percentText(double progress) {
    const double percent = std::trunc(progress * 100);
    // Out of the range of a whole number there is nothing meaningful to count.
    constexpr double limit = 9223372036854775808.0;  // 2^63
    if (!std::isfinite(percent) || percent < -limit || percent >= limit) return QStringLiteral("—%");
    return QString::number(static_cast<long long>(percent)) + QLatin1Char('%');
}

// Acts only when an edit ends with a value written, so an edit whose value setTask dropped sends
// nothing. The value is copied before reset and sent once; showProgress then shows task_.progress,
// which holds the earlier value until setTask brings a newer task.
void TaskRowView::progressEditingChanged(bool editing) {
    if (editing || !draggingProgress_) return;
    const double committed = *draggingProgress_;
    store_.send(TasksFeature::UpdateProgress{task_.id, committed});
    draggingProgress_.reset();
    showProgress();
}

// Reads the vault path from the store's state each time an action is sent.
std::string TaskRowView::vaultPath() const { return store_.state().obsidianVaultPath.get(); }

void TaskRowView::showNotesPreview() {
    // One line of the notes, cut to the width with an ellipsis.
    const QString line = QString::fromStdString(NotesPreview::of(task_.notes));
    // Never negative; resizeEvent calls this again with each new width.
    const int available = qMax(0, width() - indent);
    notesPreview_->setText(QFontMetrics(notesPreview_->font()).elidedText(line, Qt::ElideRight, available));
}

// The base class handles the resize first, then the preview is recut; the label's Ignored size
// policy keeps a long line from widening the row.
void TaskRowView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    showNotesPreview();
}

}  // namespace tavlen
