/*
 * Shows the focused task: a bold elided title, a slot that TimerTab fills with the timer panel,
 * and a notes editor with a menu of note actions. select reduces the tasks state to a Shown value,
 * and render draws it once in the constructor and again on each change that observation_ reports.
 * Typing sets unsentFor_ and restarts the one-shot sendTimer_, and when it fires sendNotes sends
 * UpdateTask, but only if that task is still the focused one. shownID_ records which task the
 * editor was loaded for, so render can tell a change of focus from a change of the same task's
 * notes.
 */
#include "ui/app/FocusedTaskPanel.h"

#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/app/ElidedLabel.h"
#include "ui/app/NotesEditor.h"
#include "ui/app/StyledLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavlen {
namespace {

using T = TasksFeature;
using Style = Theme::TextStyle;

// Fixed to size x size so the layout neither stretches nor squeezes the icon.
QLabel* symbol(const char* name, int size, const QColor& color) {
    auto* l = new QLabel;
    l->setPixmap(Symbols::pixmap(QString::fromUtf8(name), size, color, 2.0));
    l->setFixedSize(size, size);
    return l;
}

}  // namespace

FocusedTaskPanel::FocusedTaskPanel(Store store, QWidget* parent) : QWidget(parent), store_(std::move(store)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->setSpacing(12);
    layout->addWidget(buildTitleLine());

    timerSlot_ = new QWidget;
    auto* slot = new QVBoxLayout(timerSlot_);
    slot->setContentsMargins(0, 8, 0, 0);
    layout->addWidget(timerSlot_);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::NoFrame);
    divider->setFixedHeight(1);
    // A one-pixel line in half-transparent grey between the timer area and the notes.
    divider->setStyleSheet(QStringLiteral("background-color: rgba(128, 128, 128, 60);"));
    layout->addWidget(divider);
    layout->addWidget(buildNotesSection());

    sendTimer_.setSingleShot(true);
    // start() restarts a running single-shot timer, so the send comes sendDelayMs after the last
    // keystroke: keys at 0, 400 and 900 ms send once, at 1900 ms.
    sendTimer_.setInterval(sendDelayMs);
    connect(&sendTimer_, &QTimer::timeout, this, [this] { sendNotes(); });
    connect(editor_, &NotesEditor::edited, this, [this] { notesTyped(); });

    // The current state is drawn before observing, so the panel is filled from the start.
    render(select(store_.state()));
    observation_ = store_.observe(&FocusedTaskPanel::select, [this](const Shown& shown) { render(shown); });
}

// focusedID is always copied; task is filled only when that ID is found in the list, so a focused
// ID whose task is gone gives a Shown with no task.
FocusedTaskPanel::Shown FocusedTaskPanel::select(const TasksFeature::State& state) {
    Shown shown{state.currentFocusedTaskID, std::nullopt, state.obsidianVaultPath.get()};
    if (state.currentFocusedTaskID) {
        // The list as it is, without a copy: this runs on every tick of the timer.
        const auto tasks = state.tasks.current();
        if (const auto* task = tasks->find(*state.currentFocusedTaskID)) shown.task = *task;
    }
    return shown;
}

QWidget* FocusedTaskPanel::buildTitleLine() {
    auto* line = new QFrame;
    line->setObjectName(QStringLiteral("focusTitleLine"));
    // Re-run on each theme change so the tint follows the selected-control colour, at 30% opacity.
    Theme::follow(*line, [line] {
        QColor background = Theme::selectedControl();
        background.setAlphaF(0.3f);
        line->setStyleSheet(QStringLiteral("#focusTitleLine { background-color: %1; border-radius: 8px; }")
                                .arg(Theme::css(background)));
    });
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(8);
    layout->addWidget(symbol("star.fill", 16, Theme::yellow()));
    title_ = new ElidedLabel;
    QFont bold = Theme::font(Style::body);
    bold.setBold(true);
    title_->setFont(bold);
    layout->addWidget(title_, 1);
    return line;
}

QWidget* FocusedTaskPanel::buildNotesSection() {
    auto* section = new QWidget;
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(styledLabel(QStringLiteral("Task Notes"), Style::headline, QColor()));
    header->addStretch();

    syncedMark_ = new QWidget;
    auto* mark = new QHBoxLayout(syncedMark_);
    mark->setContentsMargins(0, 0, 0, 0);
    mark->setSpacing(4);
    mark->addWidget(symbol("link.circle.fill", 14, Theme::purple()));
    mark->addWidget(styledLabel(QStringLiteral("Synced"), Style::caption2, Theme::purple()));
    header->addWidget(syncedMark_);

    noteMenu_ = new QToolButton;
    Theme::follow(*noteMenu_, [menuButton = noteMenu_] {
        menuButton->setIcon(QIcon(Symbols::pixmap(QStringLiteral("shippingbox"), 16, Theme::primaryText(), 2.0)));
    });
    noteMenu_->setIconSize(QSize(16, 16));
    noteMenu_->setAutoRaise(true);
    noteMenu_->setAccessibleName(QStringLiteral("Note actions"));
    noteMenu_->setToolTip(noteMenu_->accessibleName());
    noteMenu_->setPopupMode(QToolButton::InstantPopup);
    noteMenu_->setCursor(Qt::PointingHandCursor);
    // The menu-indicator rule hides the arrow, leaving only the icon.
    noteMenu_->setStyleSheet(
        QStringLiteral("QToolButton { border: none; padding: 2px; background: transparent; }"
                       "QToolButton::menu-indicator { image: none; width: 0px; }"));
    auto* menu = new QMenu(noteMenu_);
    menu->addAction(QStringLiteral("Open in Obsidian"), this, [this] { openInObsidian(); });
    menu->addAction(QStringLiteral("Sync from Note"), this, [this] { syncFromNote(); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Link File..."), this, [this] { linkFile(); });
    noteMenu_->setMenu(menu);
    header->addWidget(noteMenu_);
    layout->addLayout(header);

    editor_ = new NotesEditor;
    layout->addWidget(editor_);
    return section;
}

// Focus moving from task A to B drops A's waiting edit, records B and loads B's notes. For the
// same task, the editor reloads only while no edit waits, so text typed within the last second is
// never replaced by the older notes in the list.
void FocusedTaskPanel::render(const Shown& shown) {
    if (shown.focusedID != shownID_) {
        // An edit typed for the task that was focused must not reach the next one.
        dropUnsentNotes();
        shownID_ = shown.focusedID;
        if (shown.task) editor_->load(QString::fromStdString(shown.task->notes));
    } else if (shown.task && !unsentFor_) {
        // The notes changed elsewhere (a sync, another process): shown as they are now.
        editor_->load(QString::fromStdString(shown.task->notes));
    }
    // With no task the title and note controls keep their last values; TimerTab hides the panel in
    // that case.
    if (!shown.task) return;
    title_->setFullText(QStringLiteral("Focusing: ") + QString::fromStdString(shown.task->title));
    // The note menu needs a vault path; the synced mark also needs the task's own obsidianPath.
    const bool hasVault = !shown.vaultPath.empty();
    syncedMark_->setVisible(hasVault && shown.task->obsidianPath.has_value());
    noteMenu_->setVisible(hasVault);
}

void FocusedTaskPanel::notesTyped() {
    // Ignored while no task is loaded or the focused task is missing from the list; otherwise the
    // edit is tied to the shown task.
    if (!shownID_ || !focusedTask()) return;
    unsentFor_ = shownID_;
    sendTimer_.start();
}

void FocusedTaskPanel::sendNotes() {
    if (!unsentFor_) return;
    const Uuid id = *unsentFor_;
    // Cleared before the checks, so an edit whose task lost focus is dropped rather than kept
    // waiting.
    unsentFor_.reset();
    const auto& state = store_.state();
    if (state.currentFocusedTaskID != id) return;
    // The current title is looked up and sent with the notes; an empty title is sent when the task
    // is no longer in the list.
    const auto tasks = state.tasks.get();
    const auto* task = tasks.find(id);
    store_.send(T::UpdateTask{id, task ? task->title : std::string(), editor_->typedText().toStdString()});
}

void FocusedTaskPanel::sendUnsentNotesNow() {
    // Stopping first keeps the timer from waking again after this send.
    sendTimer_.stop();
    sendNotes();
}

void FocusedTaskPanel::dropUnsentNotes() {
    sendTimer_.stop();
    unsentFor_.reset();
}

// A copy, not a pointer into the list, so callers can still read it after a send changes the
// state.
std::optional<TavlenTask> FocusedTaskPanel::focusedTask() const {
    const auto& state = store_.state();
    if (!state.currentFocusedTaskID) return std::nullopt;
    const auto tasks = state.tasks.get();
    const auto* task = tasks.find(*state.currentFocusedTaskID);
    return task ? std::optional<TavlenTask>(*task) : std::nullopt;
}

void FocusedTaskPanel::openInObsidian() {
    // Opens the linked note path, or the task's title when no file is linked.
    if (const auto task = focusedTask()) store_.send(T::OpenInObsidian{task->obsidianPath.value_or(task->title)});
}

void FocusedTaskPanel::syncFromNote() {
    const auto task = focusedTask();
    if (!task) return;
    // The note's text replaces the notes; an edit typed before the sync must not overwrite it.
    dropUnsentNotes();
    // Afterwards the state is read again: the editor gets the task's notes if it is still the
    // focused one, else it is emptied.
    store_.send(T::SyncWithObsidian{task->id, store_.state().obsidianVaultPath.get()});
    const auto now = focusedTask();
    editor_->load(now && now->id == task->id ? QString::fromStdString(now->notes) : QString());
}

void FocusedTaskPanel::linkFile() {
    // Passes the task's ID with the vault path as it is in the state now.
    if (const auto task = focusedTask())
        store_.send(T::LinkFileTapped{task->id, store_.state().obsidianVaultPath.get()});
}

}  // namespace tavlen
