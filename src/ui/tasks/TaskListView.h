#pragma once

#include "base/Frozen.h"
#include "base/Uuid.h"
#include "features/tasks/TaskFilter.h"
#include "model/TaskCollection.h"

#include <QAbstractScrollArea>

#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

class QLabel;

namespace tavlen {

class TaskRowView;

// The scrolling list of the Tasks tab: a "ToDo" and a "NotToDo" section, each with the
// rows of its listed tasks in stored order. Rows exist only for the tasks that can be
// seen, and one beyond either edge so that Tab reaches the next one; rows that scroll
// away are kept and given to the tasks that come into view. A keyboard focus that moves
// to a row scrolls it into view. Nothing is laid out or built while the list is hidden.
//
// A listed row counts with the height of its kind (a one-line title, with or without
// notes) until it comes into view, when it is measured on a row kept aside for that: the
// first paint of a long list costs the rows it shows. Rows that prove taller than their
// kind move those below them; the row at the top of the view stays where it is, or the
// end of the list at the bottom of the view. A row that a change reshapes is measured at
// once. A new list is compared with the one shown by the addresses of its tasks, which
// stay the same for the tasks no change touched, so a change costs the rows it changes,
// not the list.
class TaskListView : public QAbstractScrollArea {
public:
    using MakeRow = std::function<TaskRowView*(QWidget* parent)>;

    explicit TaskListView(MakeRow makeRow, QWidget* parent = nullptr);

    // Lists the tasks of `tasks` that `filter` lets through; `focused` stars its task's
    // row, `hasVault` offers the rows' note menu.
    void showTasks(Frozen<TaskCollection> tasks, TaskFilter filter, std::optional<Uuid> focused, bool hasVault);

    QLabel* sectionHeader(TaskType type) const { return type == TaskType::todo ? todoHeader_ : notTodoHeader_; }
    // The listed tasks of one section, top to bottom.
    std::vector<Uuid> listed(TaskType type) const;
    // The rows that exist for listed tasks, top to bottom; each shows its task.
    std::vector<TaskRowView*> builtRows(TaskType type) const;
    // The row of a listed task while it exists; none for a task out of view or not listed.
    TaskRowView* row(const Uuid& id) const;
    // Scrolls a listed task's row into view, building it.
    void scrollTo(const Uuid& id);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;

private:
    // One line of the list: a section header (no task) or a listed task's row.
    struct Item {
        const TavlenTask* task = nullptr;
        QLabel* header = nullptr;
        int top = 0;
        int height = 0;
        std::size_t slot = 0;  // a task's slot
    };

    // One task of the list, in stored order, listed in its section or not.
    struct Slot {
        enum Section : unsigned char { unlisted, todo, notTodo };
        const TavlenTask* task = nullptr;
        Section section = unlisted;
        int height = 0;
        bool measured = false;  // else `height` is that of its kind
        std::size_t item = 0;   // its item while listed
    };

    bool updateInPlace();
    Slot::Section sectionOf(const TavlenTask& task) const;
    void sortOut(const std::vector<Slot>& before);
    void rebuildItems();
    void relayout();
    // Starts the heights over: the rows of the first screen measured, the others by kind.
    void remeasure();
    int rowHeight(const TavlenTask& task);
    // Sets the slot's height: measured, or that of its kind.
    void measure(Slot& slot);
    void estimate(Slot& slot) const;
    // Measures the items in [from, to) counted with their kind's height; the first whose
    // height changed, if any.
    std::optional<std::size_t> measureItems(std::size_t from, std::size_t to);
    // As measureItems, then moves the items below a changed one, keeping the item at the top
    // of the view (or the end of the list at its bottom) in place; false when none changed.
    bool measureKeepingView(std::size_t from, std::size_t to);
    // The first item that reaches below `scroll`.
    std::size_t firstInView(int scroll) const;
    // The items placed for a scroll position: those in view and one task beyond either edge.
    std::pair<std::size_t, std::size_t> itemsAround(int scroll) const;
    // Measures the items in view until all of them are, keeping the view in place.
    void measureInView();
    int probeHeight(const TavlenTask& task);
    void measureKinds();
    // Lays out the items from `from` on, after those before it.
    void positionItems(std::size_t from = 0);
    void placeRows();
    void placeRowsOnce();
    TaskRowView* takeRow();
    void recycle(TaskRowView* row);
    void chainTabOrder(const std::vector<TaskRowView*>& shown);
    void focusMoved(QWidget* now);
    std::optional<std::size_t> itemOf(const Uuid& id) const;
    int rowWidth() const;

    MakeRow makeRow_;
    QLabel* todoHeader_;
    QLabel* notTodoHeader_;

    std::optional<Frozen<TaskCollection>> tasks_;
    TaskFilter filter_ = TaskFilter::active;
    std::optional<Uuid> focused_;
    bool hasVault_ = false;

    std::vector<Slot> slots_;
    std::vector<Item> items_;  // the "ToDo" header, its tasks, the "NotToDo" header, its tasks
    std::size_t notTodoHeaderIndex_ = 0;
    int contentHeight_ = 0;
    // Heights hold for this width and vault setting; -1 until measured.
    int measuredWidth_ = -1;
    bool measuredVault_ = false;
    bool stale_ = true;  // the items wait for the list to be shown
    bool relayingOut_ = false;
    bool relayoutAgain_ = false;
    bool placing_ = false;
    bool placeAgain_ = false;

    // The measuring row and what it found for the current width: the height of a row
    // with a one-line title, and the width its title may take, without and with notes.
    TaskRowView* probe_ = nullptr;
    int kindHeight_[2] = {0, 0};
    int titleWidth_[2] = {0, 0};

    std::unordered_map<Uuid, TaskRowView*> rows_;
    std::vector<TaskRowView*> spare_;
    std::vector<TaskRowView*> chained_;
};

}  // namespace tavlen
