/*
 * Builds the tasks tab as a vertical stack of the add form, the filter bar and a stretching task
 * list. It renders the current TaskListSlice and renders again on each slice the store's
 * observation delivers. render alone decides the picked filter segment, the rows and whether the
 * memo dialog exists. User input goes back only as TasksFeature actions. The view keeps the memo
 * text typed so far and the pointers to the open sheet and dialog. Each overlay is deleted later
 * when closed, but its pointers are nulled at once so that a new one can open in the same turn.
 */
#include "ui/tasks/TasksView.h"

#include "features/tasks/TaskFilter.h"
#include "ui/NamedComboBox.h"
#include "ui/SegmentedPicker.h"
#include "ui/Theme.h"
#include "ui/tasks/DimmingOverlay.h"
#include "ui/tasks/TaskEditView.h"
#include "ui/tasks/TaskListView.h"
#include "ui/tasks/TaskRowView.h"
#include "ui/tasks/TaskSwitchMemoView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tavlen {
namespace {
// The horizontal inset shared by the add form and the filter bar, which keeps their edges aligned.
constexpr int sidePadding = 12;

// Only the outer corners are rounded: the first segment gets 6px left radii and the last gets 6px
// right radii. With three filters this gives 6/0, 0/0 and 0/6; a single segment gets both.
QString segmentStyle(bool first, bool last) {
    const QString left = first ? QStringLiteral("6px") : QStringLiteral("0px");
    const QString right = last ? QStringLiteral("6px") : QStringLiteral("0px");
    return QStringLiteral(
               "QPushButton { background-color: palette(button); color: palette(button-text);"
               " border: 1px solid palette(mid); padding: 3px 6px;"
               " border-top-left-radius: %1; border-bottom-left-radius: %1;"
               " border-top-right-radius: %2; border-bottom-right-radius: %2; }"
               "QPushButton:checked { background-color: palette(light); }")
        .arg(left, right);
}

// The filter's segment, in the order of the filters.
int segmentOf(TaskFilter filter) {
    const auto filters = allTaskFilters();
    // The position is the distance from the start, so the third filter gives 2. A filter missing
    // from the list gives the list's size.
    return static_cast<int>(std::find(filters.begin(), filters.end(), filter) - filters.begin());
}
}  // namespace

TasksView::TasksView(Store store, QWidget* parent) : QWidget(parent), store_(std::move(store)) {
    setObjectName(QStringLiteral("tasksView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildAddForm());
    layout->addWidget(buildFilter());
    layout->addWidget(buildList(), 1);

    // Builds the first picture from the current state; filter_ and list_ must already exist from
    // the builders above.
    render(TaskListSlice::select(store_.state()));
    // The returned Subscription is kept in a member for the view's lifetime.
    observation_ = store_.observe(&TaskListSlice::select, [this](const TaskListSlice& shown) { render(shown); });
}

QWidget* TasksView::buildAddForm() {
    auto* form = new QWidget(this);
    form->setObjectName(QStringLiteral("addForm"));
    form->setAutoFillBackground(true);
    // The control background at 50 % over the panel.
    Theme::follow(*form, [form] {
        const QColor control = Theme::controlBackground();
        const QColor window = Theme::windowBackground();
        QPalette palette = form->palette();
        // The two colours are averaged per channel with integer halves, rounding down. For
        // example, red values 200 and 99 give 149.
        palette.setColor(QPalette::Window,
                         QColor((control.red() + window.red()) / 2, (control.green() + window.green()) / 2,
                                (control.blue() + window.blue()) / 2));
        form->setPalette(palette);
    });

    newTaskTitle_ = new QLineEdit(form);
    newTaskTitle_->setObjectName(QStringLiteral("newTaskTitle"));
    newTaskTitle_->setPlaceholderText(QStringLiteral("New task..."));
    newTaskTitle_->setAccessibleName(QStringLiteral("New task title"));
    newTaskType_ = new NamedComboBox(QStringLiteral("New task type"), form);
    newTaskType_->setObjectName(QStringLiteral("newTaskType"));
    newTaskType_->addItem(QStringLiteral("ToDo"), static_cast<int>(TaskType::todo));
    newTaskType_->addItem(QStringLiteral("NotToDo"), static_cast<int>(TaskType::notTodo));
    add_ = new QPushButton(QStringLiteral("Add"), form);
    add_->setObjectName(QStringLiteral("addButton"));
    Theme::styleButton(*add_, Theme::ButtonStyle::borderedProminent, Theme::ControlSize::small);
    newTaskNotes_ = new QLineEdit(form);
    newTaskNotes_->setObjectName(QStringLiteral("newTaskNotes"));
    newTaskNotes_->setPlaceholderText(QStringLiteral("Notes (optional)..."));
    newTaskNotes_->setAccessibleName(QStringLiteral("New task notes"));

    auto* titleLine = new QHBoxLayout;
    titleLine->addWidget(newTaskTitle_, 1);
    titleLine->addWidget(newTaskType_);
    titleLine->addWidget(add_);

    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(sidePadding, sidePadding, sidePadding, sidePadding);
    layout->setSpacing(8);
    layout->addLayout(titleLine);
    layout->addWidget(newTaskNotes_);

    // Only the button adds: Return in the fields does nothing.
    connect(add_, &QPushButton::clicked, this, [this] { addTask(); });
    return form;
}

QWidget* TasksView::buildFilter() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("filterPicker"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(sidePadding, 4, sidePadding, 4);
    layout->setSpacing(0);
    const QString name = QStringLiteral("Filter");
    layout->addWidget(new QLabel(name, bar));
    layout->addSpacing(8);
    QStringList labels;
    for (const TaskFilter filter : allTaskFilters()) {
        // The labels follow allTaskFilters order, which is the same order segmentOf and the chosen
        // index rely on.
        labels << QString::fromUtf8(rawValue(filter).data(), rawValue(filter).size());
    }
    filter_ = new SegmentedPicker(name, labels, bar);
    for (int i = 0; i < labels.size(); ++i) {
        filter_->segment(i)->setStyleSheet(segmentStyle(i == 0, i + 1 == labels.size()));
    }
    layout->addWidget(filter_, 1);
    connect(filter_, &SegmentedPicker::chosen, this, [this](int index) {
        // The index maps straight back into allTaskFilters, which is valid because the segments
        // were built from that same list.
        store_.send(TasksFeature::SetFilter{allTaskFilters()[static_cast<std::size_t>(index)]});
        // The picker shows the state's filter, not the choice.
        showFilter(store_.state().taskFilter);
    });
    return bar;
}

QWidget* TasksView::buildList() {
    list_ = new TaskListView(
        [this](QWidget* parent) {
            // The list builds rows through this factory. Each row gets its own copy of store_ and
            // opens the edit sheet through this view.
            return new TaskRowView(
                store_, [this](const TavlenTask& edited) { openEditSheet(edited); }, parent);
        },
        this);
    return list_;
}

void TasksView::addTask() {
    const QString title = newTaskTitle_->text();
    // White space is a title too; only no characters at all is no title.
    if (title.isEmpty()) return;
    const auto type = static_cast<TaskType>(newTaskType_->currentData().toInt());
    // The notes are sent as typed, empty or not. The fields are cleared only after the send.
    store_.send(TasksFeature::AddTask{title.toStdString(), type, newTaskNotes_->text().toStdString()});
    newTaskTitle_->clear();
    newTaskType_->setCurrentIndex(0);
    newTaskNotes_->clear();
}

void TasksView::render(const TaskListSlice& shown) {
    showFilter(shown.filter);
    // Rows offer the note menu only while the slice's vault path is non-empty.
    list_->showTasks(shown.tasks, shown.filter, shown.focusedTaskID, !shown.vaultPath->empty());
    // Whether the slice has a previous task title decides whether the memo dialog exists.
    showMemoDialog(shown.previousTaskTitle());
}

void TasksView::showFilter(TaskFilter filter) { filter_->setCurrentIndex(segmentOf(filter)); }

// There are three cases. With no title, an open dialog closes. With an open dialog, only its title
// line is updated, so typed text stays. Otherwise a new dialog starts from memoText_, which still
// holds text typed before an overlay tap.
void TasksView::showMemoDialog(const std::optional<std::string>& previousTaskTitle) {
    if (!previousTaskTitle) {
        closeMemoDialog();
        return;
    }
    if (memoDialog_) {
        memoDialog_->setPreviousTaskTitle(*previousTaskTitle);
        return;
    }
    memoDialog_ = new TaskSwitchMemoView(
        *previousTaskTitle, memoText_, [this](std::string text) { memoText_ = std::move(text); },
        [this] { confirmSwitch(); }, [this] { cancelSwitch(); });
    // A tap beside the dialog cancels the switch but keeps what was typed for the next time.
    memoLayer_ = new DimmingOverlay(
        memoDialog_, [this] { store_.send(TasksFeature::CancelTaskSwitch{}); }, this);
    memoLayer_->show();
    // Raising the layer puts the dialog above an open edit sheet.
    memoLayer_->raise();
    // The editor takes focus, so Return makes a new line there instead of confirming.
    memoDialog_->memoEditor()->setFocus();
}

void TasksView::closeMemoDialog() {
    // Closing an already closed dialog does nothing.
    if (!memoLayer_) return;
    // Closed from inside its own button's handler: deleted once that has returned.
    memoLayer_->hide();
    memoLayer_->deleteLater();
    // The pointers are nulled now rather than at deletion, so a render in the same turn can build
    // a fresh dialog.
    memoLayer_ = nullptr;
    memoDialog_ = nullptr;
}

// Sends the typed memo, then empties both the stored text and the editor. The dialog itself closes
// once render sees no previous task title.
void TasksView::confirmSwitch() {
    store_.send(TasksFeature::ConfirmTaskSwitch{memoText_});
    memoText_.clear();
    // If the send has already led render to close the dialog, memoDialog_ is null here.
    if (memoDialog_) memoDialog_->setMemoText(memoText_);
}

// Unlike an overlay tap, the cancel button also discards the typed memo.
void TasksView::cancelSwitch() {
    store_.send(TasksFeature::CancelTaskSwitch{});
    memoText_.clear();
    if (memoDialog_) memoDialog_->setMemoText(memoText_);
}

// Only one sheet is open at a time, so any earlier one closes first. Saving sends UpdateTask for
// the captured id and closes the sheet. Cancelling or tapping the overlay closes it without
// sending anything.
void TasksView::openEditSheet(const TavlenTask& task) {
    closeEditSheet();
    editSheet_ = new TaskEditView(
        task, store_,
        [this, id = task.id](std::string title, std::string notes) {
            store_.send(TasksFeature::UpdateTask{id, std::move(title), std::move(notes)});
            closeEditSheet();
        },
        [this] { closeEditSheet(); });
    editLayer_ = new DimmingOverlay(
        editSheet_, [this] { closeEditSheet(); }, this);
    editLayer_->show();
    // The memo dialog stays above the sheet.
    if (memoLayer_) memoLayer_->raise();
    editSheet_->titleField()->setFocus();
}

// This may run from inside the sheet's own save handler, which is why the sheet is hidden and
// deleted later instead of at once.
void TasksView::closeEditSheet() {
    if (!editLayer_) return;
    editLayer_->hide();
    editLayer_->deleteLater();
    editLayer_ = nullptr;
    editSheet_ = nullptr;
}

// The segment is looked up through the same filter order that the picker was built from.
QPushButton* TasksView::filterButton(TaskFilter filter) const { return filter_->segment(segmentOf(filter)); }

QLabel* TasksView::sectionHeader(TaskType type) const { return list_->sectionHeader(type); }

std::vector<TaskRowView*> TasksView::rows(TaskType type) const { return list_->builtRows(type); }

TaskRowView* TasksView::row(const Uuid& id) const { return list_->row(id); }

}  // namespace tavlen
