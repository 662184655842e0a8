#include "ui/tasks/TaskListView.h"

#include "ui/Theme.h"
#include "ui/tasks/TaskListStyle.h"
#include "ui/tasks/TaskRowView.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QLayout>
#include <QScrollBar>

#include <algorithm>

namespace tavlen {
namespace {
constexpr int listSidePadding = 12;
constexpr int topMargin = 6;
constexpr int bottomMargin = 12;
constexpr int spacing = 2;
// Rows kept for reuse beyond those in view, more than a view holds; more are deleted.
constexpr std::size_t spareLimit = 32;

QLabel* makeSectionHeader(const QString& text, const QString& objectName, QWidget* parent) {
    auto* header = new QLabel(text, parent);
    header->setObjectName(objectName);
    QFont font = Theme::font(Theme::TextStyle::caption);
    font.setBold(true);
    header->setFont(font);
    QPalette palette = header->palette();
    palette.setColor(QPalette::WindowText, Theme::secondaryText());
    header->setPalette(palette);
    header->setContentsMargins(0, 8, 0, 2);
    return header;
}

// The height of `row` laid out at `width`.
int heightAt(const QWidget& row, int width) {
    const int height = row.heightForWidth(width);
    return height >= 0 ? height : row.sizeHint().height();
}

// Whether two versions of a task take the same height in a row.
bool sameShape(const TavlenTask& a, const TavlenTask& b) {
    return a.title == b.title && a.notes.empty() == b.notes.empty();
}
}  // namespace

TaskListView::TaskListView(MakeRow makeRow, QWidget* parent)
    : QAbstractScrollArea(parent),
      makeRow_(std::move(makeRow)),
      todoHeader_(makeSectionHeader(QStringLiteral("ToDo"), QStringLiteral("todoHeader"), viewport())),
      notTodoHeader_(makeSectionHeader(QStringLiteral("NotToDo"), QStringLiteral("notTodoHeader"), viewport())) {
    setObjectName(QStringLiteral("taskList"));
    setAccessibleName(QStringLiteral("Tasks"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(20);
    // The rows lie on the panel's background, not on that of a text field.
    viewport()->setBackgroundRole(QPalette::NoRole);
    TaskListStyle::styleRows(*viewport());
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusMoved(now); });
}

void TaskListView::showTasks(Frozen<TaskCollection> tasks, TaskFilter filter, std::optional<Uuid> focused,
                             bool hasVault) {
    // The list shown so far stays alive until the new one is sorted out: the addresses of
    // its tasks cannot be reused meanwhile.
    const auto shownBefore = std::move(tasks_);
    tasks_ = std::move(tasks);
    const bool sameFilter = filter == filter_;
    filter_ = filter;
    focused_ = focused;
    hasVault_ = hasVault;
    if (stale_ || measuredWidth_ < 0 || hasVault_ != measuredVault_ || !sameFilter) {
        stale_ = true;
        sortOut({});
        rebuildItems();
        if (isVisible()) relayout();
        return;
    }
    if (!updateInPlace()) {
        std::vector<Slot> before = std::move(slots_);
        sortOut(before);
        rebuildItems();
        positionItems();
    }
    placeRows();
}

bool TaskListView::updateInPlace() {
    // Tasks changed where they are, each staying in its section or out of the list: the
    // slots and items are updated in place, and the rows below a changed height moved.
    const TaskCollection& tasks = **tasks_;
    if (tasks.size() != slots_.size()) return false;
    std::optional<std::size_t> firstMoved;
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        const TavlenTask* task = &tasks[i];
        Slot& slot = slots_[i];
        if (slot.task == task) continue;
        const TavlenTask& before = *slot.task;
        if (before.id != task->id || sectionOf(*task) != slot.section) return false;
        slot.task = task;
        if (slot.section == Slot::unlisted) continue;
        Item& item = items_[slot.item];
        item.task = task;
        if (sameShape(before, *task)) continue;
        measure(slot);
        item.height = slot.height;
        firstMoved = std::min(firstMoved.value_or(slot.item), slot.item);
    }
    if (firstMoved) positionItems(*firstMoved);
    return true;
}

TaskListView::Slot::Section TaskListView::sectionOf(const TavlenTask& task) const {
    if (!shows(filter_, task)) return Slot::unlisted;
    return task.type == TaskType::todo ? Slot::todo : Slot::notTodo;
}

void TaskListView::sortOut(const std::vector<Slot>& before) {
    // Where `before` holds a slot for the same task at the same address, the task is
    // unchanged: its place and height are taken over without reading it. A list that is
    // mostly unchanged is thereby read as a run of addresses.
    const TaskCollection& tasks = **tasks_;
    slots_.assign(tasks.size(), Slot{});
    std::unordered_map<const TavlenTask*, std::size_t> byAddress;
    std::size_t j = 0;
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        const TavlenTask* task = &tasks[i];
        Slot& slot = slots_[i];
        slot.task = task;
        if (j < before.size() && before[j].task == task) {
            slot = before[j++];
            continue;
        }
        // Just past one that left the list.
        if (j + 1 < before.size() && before[j + 1].task == task) {
            slot = before[j + 1];
            j += 2;
            continue;
        }
        slot.section = sectionOf(*task);
        // A stale list measures its rows once it is shown; a list that was empty has
        // been measured all the same, and its first task needs its height now.
        if (stale_) continue;
        // Its height and whether it was measured, from the slot of the same task before.
        const auto takeHeight = [&slot](const Slot& from) {
            slot.height = from.height;
            slot.measured = from.measured;
        };
        // A changed task in its place.
        if (j < before.size() && before[j].task->id == task->id) {
            const bool sameHeight = slot.section != Slot::unlisted && before[j].section != Slot::unlisted &&
                                    sameShape(*before[j].task, *task);
            if (sameHeight) {
                takeHeight(before[j]);
            } else {
                measure(slot);
            }
            ++j;
            continue;
        }
        // A task added at the end, or before the one that was here.
        if (j == before.size() || (i + 1 < tasks.size() && &tasks[i + 1] == before[j].task)) {
            measure(slot);
            continue;
        }
        // Anything else (several changes at once): look the task up.
        if (byAddress.empty()) {
            for (std::size_t k = 0; k < before.size(); ++k) byAddress.emplace(before[k].task, k);
        }
        if (const auto found = byAddress.find(task); found != byAddress.end()) {
            takeHeight(before[found->second]);
            j = found->second + 1;
        } else {
            measure(slot);
        }
    }
}

void TaskListView::rebuildItems() {
    items_.clear();
    items_.reserve(slots_.size() + 2);
    items_.push_back(Item{nullptr, todoHeader_, 0, todoHeader_->sizeHint().height()});
    const auto addSection = [this](Slot::Section section) {
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            Slot& slot = slots_[i];
            if (slot.section != section) continue;
            slot.item = items_.size();
            items_.push_back(Item{slot.task, nullptr, 0, slot.height, i});
        }
    };
    addSection(Slot::todo);
    notTodoHeaderIndex_ = items_.size();
    items_.push_back(Item{nullptr, notTodoHeader_, 0, notTodoHeader_->sizeHint().height()});
    addSection(Slot::notTodo);
}

void TaskListView::relayout() {
    // Showing or hiding the scroll bar resizes the viewport and brings us back here.
    if (relayingOut_) {
        relayoutAgain_ = true;
        return;
    }
    relayingOut_ = true;
    for (int pass = 0; pass < 3; ++pass) {
        relayoutAgain_ = false;
        if (stale_ || rowWidth() != measuredWidth_ || hasVault_ != measuredVault_) remeasure();
        positionItems();
        if (!relayoutAgain_) break;
    }
    relayingOut_ = false;
    placeRows();
}

void TaskListView::remeasure() {
    measureKinds();
    for (auto& slot : slots_) estimate(slot);
    rebuildItems();
    // The rows of the first screen are measured, so that whether the list needs its scroll
    // bar is known: either they are all the rows, or they fill the view whatever the rest take.
    int y = topMargin;
    std::size_t end = 0;
    while (end < items_.size() && y <= viewport()->height()) y += items_[end++].height + spacing;
    measureItems(0, end);
    measuredWidth_ = rowWidth();
    measuredVault_ = hasVault_;
    stale_ = false;
}

void TaskListView::measureKinds() {
    if (!probe_) {
        probe_ = makeRow_(viewport());
        probe_->setObjectName(QStringLiteral("taskRowProbe"));
        probe_->hide();
    }
    probe_->ensurePolished();
    // At the rows' width first: the notes preview is cut to it.
    probe_->resize(rowWidth(), probe_->height());
    for (int kind = 0; kind < 2; ++kind) {
        TavlenTask sample;
        sample.title = "X";
        sample.notes = kind == 0 ? "" : "X";
        kindHeight_[kind] = probeHeight(sample);
        probe_->resize(rowWidth(), kindHeight_[kind]);
        probe_->layout()->activate();
        titleWidth_[kind] = probe_->titleLabel()->width();
    }
}

int TaskListView::probeHeight(const TavlenTask& task) {
    probe_->setTask(task, false, hasVault_);
    // A hidden widget's layouts are not redone on their own: their cached sizes would
    // be those of the task measured before.
    probe_->layout()->invalidate();
    probe_->layout()->activate();
    return heightAt(*probe_, rowWidth());
}

void TaskListView::measure(Slot& slot) {
    slot.height = slot.section == Slot::unlisted ? 0 : rowHeight(*slot.task);
    slot.measured = true;
}

void TaskListView::estimate(Slot& slot) const {
    slot.height = slot.section == Slot::unlisted ? 0 : kindHeight_[slot.task->notes.empty() ? 0 : 1];
    slot.measured = slot.section == Slot::unlisted;
}

std::optional<std::size_t> TaskListView::measureItems(std::size_t from, std::size_t to) {
    std::optional<std::size_t> changed;
    for (std::size_t i = from; i < to; ++i) {
        Item& item = items_[i];
        if (!item.task) continue;
        Slot& slot = slots_[item.slot];
        if (slot.measured) continue;
        measure(slot);
        if (slot.height != item.height && !changed) changed = i;
        item.height = slot.height;
    }
    return changed;
}

int TaskListView::rowHeight(const TavlenTask& task) {
    const int kind = task.notes.empty() ? 0 : 1;
    const QString title = QString::fromStdString(task.title);
    // A title on one line leaves the row the height of its kind; a pixel to spare keeps
    // rounding on the side of measuring. Any other is measured on the probe.
    if (!title.contains(QLatin1Char('\n')) &&
        QFontMetricsF(probe_->titleLabel()->font()).horizontalAdvance(title) < titleWidth_[kind] - 1) {
        return kindHeight_[kind];
    }
    return probeHeight(task);
}

void TaskListView::positionItems(std::size_t from) {
    int y = from == 0 ? topMargin : items_[from - 1].top + items_[from - 1].height + spacing;
    for (std::size_t i = from; i < items_.size(); ++i) {
        items_[i].top = y;
        y += items_[i].height + spacing;
    }
    contentHeight_ = y - spacing + bottomMargin;
    const int view = viewport()->height();
    verticalScrollBar()->setPageStep(view);
    verticalScrollBar()->setRange(0, std::max(0, contentHeight_ - view));
}

void TaskListView::placeRows() {
    // Hiding a row that holds the focus moves the focus on, which may scroll the list
    // while its rows are being placed: the scroll is placed after this pass.
    if (placing_) {
        placeAgain_ = true;
        return;
    }
    placing_ = true;
    for (int pass = 0; pass < 4; ++pass) {
        placeAgain_ = false;
        placeRowsOnce();
        if (!placeAgain_) break;
    }
    placing_ = false;
}

std::size_t TaskListView::firstInView(int scroll) const {
    const auto byBottom = [](const Item& item, int y) { return item.top + item.height <= y; };
    return static_cast<std::size_t>(std::lower_bound(items_.begin(), items_.end(), scroll, byBottom) -
                                    items_.begin());
}

std::pair<std::size_t, std::size_t> TaskListView::itemsAround(int scroll) const {
    auto first = firstInView(scroll);
    const auto byTop = [](int y, const Item& item) { return y <= item.top; };
    auto last = static_cast<std::size_t>(
        std::upper_bound(items_.begin(), items_.end(), scroll + viewport()->height(), byTop) - items_.begin());
    for (int extra = 0; first > 0 && extra < 2; ++extra) {
        if (items_[--first].task) break;
    }
    for (int extra = 0; last < items_.size() && extra < 2; ++extra) {
        if (items_[last++].task) break;
    }
    return {first, last};
}

bool TaskListView::measureKeepingView(std::size_t from, std::size_t to) {
    const auto changed = measureItems(from, to);
    if (!changed) return false;
    QScrollBar* bar = verticalScrollBar();
    const int scroll = bar->value();
    const bool atEnd = scroll > 0 && scroll == bar->maximum();
    const std::size_t anchor = std::min(firstInView(scroll), items_.size() - 1);
    const int anchorTop = items_[anchor].top;
    positionItems(*changed);
    bar->setValue(atEnd ? bar->maximum() : scroll + items_[anchor].top - anchorTop);
    return true;
}

void TaskListView::measureInView() {
    // Each pass measures a row at least; the view may then hold others.
    while (true) {
        const auto [first, last] = itemsAround(verticalScrollBar()->value());
        if (!measureKeepingView(first, last)) return;
    }
}

void TaskListView::placeRowsOnce() {
    if (!isVisible() || stale_ || items_.empty()) return;
    measureInView();
    const int scroll = verticalScrollBar()->value();
    const int width = rowWidth();
    const auto [first, last] = itemsAround(scroll);

    std::vector<Uuid> wanted;
    for (std::size_t i = first; i < last; ++i) {
        if (items_[i].task) wanted.push_back(items_[i].task->id);
    }
    // A row holding the keyboard focus stays, wherever it was scrolled: hiding it would
    // hand the focus to the next row and scroll back to that.
    QWidget* focus = QApplication::focusWidget();
    std::vector<std::pair<TaskRowView*, std::size_t>> pinned;
    for (auto it = rows_.begin(); it != rows_.end();) {
        const bool inView = std::find(wanted.begin(), wanted.end(), it->first) != wanted.end();
        if (!inView && focus && it->second->isAncestorOf(focus)) {
            if (const auto index = itemOf(it->first)) {
                pinned.emplace_back(it->second, *index);
                ++it;
                continue;
            }
        }
        if (inView) {
            ++it;
            continue;
        }
        recycle(it->second);
        it = rows_.erase(it);
    }

    std::vector<TaskRowView*> shown;
    for (std::size_t i = first; i < last; ++i) {
        const Item& item = items_[i];
        if (!item.task) continue;
        TaskRowView*& row = rows_[item.task->id];
        if (!row) row = takeRow();
        row->setTask(*item.task, focused_ == item.task->id, hasVault_);
        row->setGeometry(listSidePadding, item.top - scroll, width, item.height);
        row->show();
        shown.push_back(row);
    }
    for (const auto& [row, index] : pinned) {
        const Item& item = items_[index];
        row->setTask(*item.task, focused_ == item.task->id, hasVault_);
        row->setGeometry(listSidePadding, item.top - scroll, width, item.height);
    }
    // A header out of view still sits where it belongs, beyond the edge.
    for (const std::size_t index : {std::size_t{0}, notTodoHeaderIndex_}) {
        const Item& item = items_[index];
        item.header->setGeometry(listSidePadding, item.top - scroll, width, item.height);
    }
    chainTabOrder(shown);
}

TaskRowView* TaskListView::takeRow() {
    if (!spare_.empty()) {
        TaskRowView* row = spare_.back();
        spare_.pop_back();
        return row;
    }
    return makeRow_(viewport());
}

void TaskListView::recycle(TaskRowView* row) {
    // The row may be the one whose control sent the action that removed its task: it is
    // hidden now and deleted, if at all, once that has returned.
    row->hide();
    if (spare_.size() < spareLimit) {
        spare_.push_back(row);
    } else {
        row->deleteLater();
    }
}

void TaskListView::chainTabOrder(const std::vector<TaskRowView*>& shown) {
    if (shown == chained_) return;
    // Tab goes from the list through its rows top to bottom, whichever rows were reused.
    QWidget* previous = this;
    for (auto* row : shown) {
        for (QWidget* control : row->focusOrder()) {
            QWidget::setTabOrder(previous, control);
            previous = control;
        }
    }
    chained_ = shown;
}

void TaskListView::focusMoved(QWidget* now) {
    if (!now || !viewport()->isAncestorOf(now)) return;
    QWidget* row = now;
    while (row->parentWidget() != viewport()) row = row->parentWidget();
    // The row that took the focus comes fully into view.
    const int view = viewport()->height();
    int by = 0;
    if (row->y() < 0) {
        by = row->y() - topMargin;
    } else if (row->y() + row->height() > view) {
        by = std::min(row->y(), row->y() + row->height() - view + bottomMargin);
    }
    if (by != 0) verticalScrollBar()->setValue(verticalScrollBar()->value() + by);
}

void TaskListView::scrollTo(const Uuid& id) {
    if (stale_ && isVisible()) relayout();
    const auto index = itemOf(id);
    if (!index) return;
    const int view = viewport()->height();
    if (!stale_) {
        // The rows that may share the view with it are measured first: it lands where it is.
        std::size_t from = *index;
        for (int above = 0; from > 0 && above < view;) above += items_[--from].height;
        std::size_t to = *index + 1;
        for (int below = 0; to < items_.size() && below < view;) below += items_[to++].height;
        // The rows in view may have moved, whether or not it scrolls.
        if (measureKeepingView(from, to)) placeRows();
    }
    const Item& item = items_[*index];
    const int scroll = verticalScrollBar()->value();
    if (item.top < scroll) {
        verticalScrollBar()->setValue(item.top - topMargin);
    } else if (item.top + item.height > scroll + view) {
        verticalScrollBar()->setValue(item.top + item.height - view + bottomMargin);
    }
}

std::optional<std::size_t> TaskListView::itemOf(const Uuid& id) const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].task && items_[i].task->id == id) return i;
    }
    return std::nullopt;
}

std::vector<Uuid> TaskListView::listed(TaskType type) const {
    std::vector<Uuid> result;
    for (const auto& item : items_) {
        if (item.task && item.task->type == type) result.push_back(item.task->id);
    }
    return result;
}

std::vector<TaskRowView*> TaskListView::builtRows(TaskType type) const {
    std::vector<TaskRowView*> result;
    for (const auto& [id, row] : rows_) {
        if (row->task().type == type) result.push_back(row);
    }
    std::sort(result.begin(), result.end(), [](const TaskRowView* a, const TaskRowView* b) { return a->y() < b->y(); });
    return result;
}

TaskRowView* TaskListView::row(const Uuid& id) const {
    const auto found = rows_.find(id);
    return found == rows_.end() ? nullptr : found->second;
}

int TaskListView::rowWidth() const { return std::max(0, viewport()->width() - 2 * listSidePadding); }

void TaskListView::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    relayout();
}

void TaskListView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (isVisible()) relayout();
}

void TaskListView::scrollContentsBy(int, int) { placeRows(); }

void TaskListView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        stale_ = true;
        if (isVisible()) relayout();
    }
}

}  // namespace tavlen
