#include "ui/tasks/TasksView.h"

#include "features/tasks/TaskFilter.h"
#include "ui/Theme.h"
#include "ui/tasks/DimmingOverlay.h"
#include "ui/tasks/TaskEditView.h"
#include "ui/tasks/TaskListStyle.h"
#include "ui/tasks/TaskRowView.h"
#include "ui/tasks/TaskSwitchMemoView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <unordered_set>

namespace tavlen {
namespace {
constexpr int sidePadding = 12;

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
}  // namespace

TasksView::TasksView(Store store, QWidget* parent) : QWidget(parent), store_(std::move(store)) {
    setObjectName(QStringLiteral("tasksView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildAddForm());
    layout->addWidget(buildFilter());
    layout->addWidget(buildList(), 1);

    render(TaskListSlice::select(store_.state()));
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
        palette.setColor(QPalette::Window,
                         QColor((control.red() + window.red()) / 2, (control.green() + window.green()) / 2,
                                (control.blue() + window.blue()) / 2));
        form->setPalette(palette);
    });

    newTaskTitle_ = new QLineEdit(form);
    newTaskTitle_->setObjectName(QStringLiteral("newTaskTitle"));
    newTaskTitle_->setPlaceholderText(QStringLiteral("New task..."));
    newTaskTitle_->setAccessibleName(QStringLiteral("New task title"));
    newTaskType_ = new QComboBox(form);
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
    auto* label = new QLabel(QStringLiteral("Filter"), bar);
    layout->addWidget(label);
    layout->addSpacing(8);
    const auto filters = allTaskFilters();
    for (std::size_t i = 0; i < filters.size(); ++i) {
        const TaskFilter filter = filters[i];
        auto* segment = new QPushButton(QString::fromUtf8(rawValue(filter).data(), rawValue(filter).size()), bar);
        segment->setCheckable(true);
        segment->setStyleSheet(segmentStyle(i == 0, i + 1 == filters.size()));
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        filterButtons_[i] = segment;
        layout->addWidget(segment, 1);
        connect(segment, &QPushButton::clicked, this, [this, filter] {
            store_.send(TasksFeature::SetFilter{filter});
            // The picker shows the state's filter, not the click.
            showFilter(store_.state().taskFilter);
        });
    }
    return bar;
}

QWidget* TasksView::buildList() {
    list_ = new QScrollArea(this);
    list_->setObjectName(QStringLiteral("taskList"));
    list_->setAccessibleName(QStringLiteral("Tasks"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setWidgetResizable(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(list_);
    TaskListStyle::styleRows(*content);
    listLayout_ = new QVBoxLayout(content);
    listLayout_->setContentsMargins(sidePadding, 6, sidePadding, 12);
    listLayout_->setSpacing(2);
    for (auto** header : {&todoHeader_, &notTodoHeader_}) {
        *header = new QLabel(content);
        QFont font = Theme::font(Theme::TextStyle::caption);
        font.setBold(true);
        (*header)->setFont(font);
        QPalette palette = (*header)->palette();
        palette.setColor(QPalette::WindowText, Theme::secondaryText());
        (*header)->setPalette(palette);
        (*header)->setContentsMargins(0, 8, 0, 2);
    }
    todoHeader_->setText(QStringLiteral("ToDo"));
    todoHeader_->setObjectName(QStringLiteral("todoHeader"));
    notTodoHeader_->setText(QStringLiteral("NotToDo"));
    notTodoHeader_->setObjectName(QStringLiteral("notTodoHeader"));
    list_->setWidget(content);
    return list_;
}

void TasksView::addTask() {
    const QString title = newTaskTitle_->text();
    // White space is a title too; only no characters at all is no title.
    if (title.isEmpty()) return;
    const auto type = static_cast<TaskType>(newTaskType_->currentData().toInt());
    store_.send(TasksFeature::AddTask{title.toStdString(), type, newTaskNotes_->text().toStdString()});
    newTaskTitle_->clear();
    newTaskType_->setCurrentIndex(0);
    newTaskNotes_->clear();
}

void TasksView::render(const TaskListSlice& shown) {
    showFilter(shown.filter);
    showRows(shown.shownTasks(), shown.focusedTaskID, !shown.vaultPath->empty());
    showMemoDialog(shown.previousTaskTitle());
}

void TasksView::showFilter(TaskFilter filter) {
    const auto filters = allTaskFilters();
    for (std::size_t i = 0; i < filters.size(); ++i) filterButtons_[i]->setChecked(filters[i] == filter);
}

void TasksView::showRows(const std::vector<TavlenTask>& tasks, const std::optional<Uuid>& focused, bool hasVault) {
    std::unordered_set<Uuid> listed;
    std::vector<QWidget*> todo;
    std::vector<QWidget*> notTodo;
    for (const auto& task : tasks) {
        listed.insert(task.id);
        TaskRowView*& row = rows_[task.id];
        if (!row) {
            auto edit = [this](const TavlenTask& edited) { openEditSheet(edited); };
            row = new TaskRowView(store_, edit, listLayout_->parentWidget());
        }
        row->setTask(task, focused == task.id, hasVault);
        (task.type == TaskType::todo ? todo : notTodo).push_back(row);
    }
    for (auto it = rows_.begin(); it != rows_.end();) {
        if (listed.count(it->first) != 0) {
            ++it;
            continue;
        }
        // The row may be the one whose control sent the action that removed it.
        listLayout_->removeWidget(it->second);
        it->second->hide();
        it->second->deleteLater();
        it = rows_.erase(it);
    }

    std::vector<QWidget*> order{todoHeader_};
    order.insert(order.end(), todo.begin(), todo.end());
    order.push_back(notTodoHeader_);
    order.insert(order.end(), notTodo.begin(), notTodo.end());
    if (order == listOrder_) return;
    while (QLayoutItem* item = listLayout_->takeAt(0)) delete item;
    for (QWidget* widget : order) {
        listLayout_->addWidget(widget);
        widget->show();
    }
    listLayout_->addStretch(1);
    listOrder_ = std::move(order);
}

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
    memoLayer_->raise();
    memoDialog_->memoEditor()->setFocus();
}

void TasksView::closeMemoDialog() {
    if (!memoLayer_) return;
    // Closed from inside its own button's handler: deleted once that has returned.
    memoLayer_->hide();
    memoLayer_->deleteLater();
    memoLayer_ = nullptr;
    memoDialog_ = nullptr;
}

void TasksView::confirmSwitch() {
    store_.send(TasksFeature::ConfirmTaskSwitch{memoText_});
    memoText_.clear();
    if (memoDialog_) memoDialog_->setMemoText(memoText_);
}

void TasksView::cancelSwitch() {
    store_.send(TasksFeature::CancelTaskSwitch{});
    memoText_.clear();
    if (memoDialog_) memoDialog_->setMemoText(memoText_);
}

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

void TasksView::closeEditSheet() {
    if (!editLayer_) return;
    editLayer_->hide();
    editLayer_->deleteLater();
    editLayer_ = nullptr;
    editSheet_ = nullptr;
}

QPushButton* TasksView::filterButton(TaskFilter filter) const {
    const auto filters = allTaskFilters();
    for (std::size_t i = 0; i < filters.size(); ++i) {
        if (filters[i] == filter) return filterButtons_[i];
    }
    return nullptr;
}

QLabel* TasksView::sectionHeader(TaskType type) const { return type == TaskType::todo ? todoHeader_ : notTodoHeader_; }

std::vector<TaskRowView*> TasksView::rows(TaskType type) const {
    std::vector<TaskRowView*> result;
    bool inSection = false;
    for (QWidget* widget : listOrder_) {
        if (widget == todoHeader_ || widget == notTodoHeader_) {
            inSection = widget == sectionHeader(type);
            continue;
        }
        if (inSection) result.push_back(static_cast<TaskRowView*>(widget));
    }
    return result;
}

TaskRowView* TasksView::row(const Uuid& id) const {
    const auto found = rows_.find(id);
    return found == rows_.end() ? nullptr : found->second;
}

}  // namespace tavlen
