#include "TasksViewFixture.h"
#include "support/AnotherHolder.h"
#include "ui/tasks/TaskListView.h"
#include "ui/tasks/TaskProgressSlider.h"
#include "ui/tasks/TaskRowView.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace tavlen {
namespace {

using T = TasksFeature;

// Long lists: rows exist for what can be seen, and the keyboard reaches every task.
class TaskListViewTest : public testing::TasksViewFixture {
protected:
    // `count` tasks, every seventh with a title long enough to wrap, every other with
    // notes, every fifth not to do.
    static std::vector<TavlenTask> many(std::size_t count) {
        std::vector<TavlenTask> tasks;
        for (std::size_t i = 0; i < count; ++i) {
            auto t = task(i + 1,
                          i % 7 == 3 ? "Task " + std::to_string(i + 1) +
                                           ": a title long enough to take more than one line of the list's width"
                                     : "Task " + std::to_string(i + 1),
                          i % 5 == 4 ? TaskType::notTodo : TaskType::todo);
            if (i % 2 == 0) t.notes = "notes of " + std::to_string(i + 1);
            tasks.push_back(std::move(t));
        }
        return tasks;
    }

    TaskListView* list() const { return view->list(); }
    QScrollBar* scrollBar() const { return list()->verticalScrollBar(); }
    // Every row widget there is, shown or kept for reuse.
    std::size_t rowWidgets() const {
        const auto widgets = view->findChildren<QWidget*>();
        return static_cast<std::size_t>(std::count_if(widgets.begin(), widgets.end(), [](QWidget* widget) {
            return dynamic_cast<TaskRowView*>(widget) != nullptr;
        }));
    }
    QRect inList(const QWidget* widget) const {
        return QRect(widget->mapTo(list()->viewport(), QPoint(0, 0)), widget->size());
    }

    // The built rows of both sections: each shows the task listed at its place, the
    // rows follow each other without a gap or an overlap, and together they cover the
    // viewport.
    void expectRowsCoverTheView() {
        const QRect viewport = list()->viewport()->rect();
        std::vector<std::pair<int, TaskRowView*>> byTop;
        for (auto type : {TaskType::todo, TaskType::notTodo}) {
            const auto listed = list()->listed(type);
            const auto rows = view->rows(type);
            for (std::size_t i = 0; i < rows.size(); ++i) {
                ASSERT_TRUE(rows[i]->isVisible());
                const auto at = std::find(listed.begin(), listed.end(), rows[i]->task().id);
                ASSERT_NE(at, listed.end());
                if (i > 0) {
                    // In listed order, one after the other.
                    const auto before = std::find(listed.begin(), listed.end(), rows[i - 1]->task().id);
                    EXPECT_EQ(at - before, 1);
                    EXPECT_EQ(inList(rows[i]).top(), inList(rows[i - 1]).bottom() + 1 + 2);
                }
                // Each row is laid out in the height its task needs.
                EXPECT_EQ(rows[i]->height(), rows[i]->heightForWidth(rows[i]->width())) << rows[i]->task().title;
                byTop.emplace_back(inList(rows[i]).top(), rows[i]);
            }
        }
        std::sort(byTop.begin(), byTop.end());
        ASSERT_FALSE(byTop.empty());
        // At most one row beyond either edge.
        int above = 0;
        int below = 0;
        for (const auto& [top, row] : byTop) {
            above += inList(row).bottom() < viewport.top() ? 1 : 0;
            below += top > viewport.bottom() ? 1 : 0;
        }
        EXPECT_LE(above, 1);
        EXPECT_LE(below, 1);
    }
};

TEST_F(TaskListViewTest, OnlyTheRowsInViewAreBuiltAndScrollingReusesThem) {
    open(many(1000), std::nullopt, "", false);
    // The popup is hidden at start: its list builds no row.
    EXPECT_EQ(rowWidgets(), 0u);
    EXPECT_EQ(list()->listed(TaskType::todo).size() + list()->listed(TaskType::notTodo).size(), 1000u);

    view->show();
    settle();
    const std::size_t built = rowWidgets();
    EXPECT_GT(built, 3u);
    EXPECT_LT(built, 30u);
    expectRowsCoverTheView();
    EXPECT_EQ(view->rows(TaskType::todo).front()->task().id, Uuid::fromInt(1));
    EXPECT_EQ(view->row(Uuid::fromInt(1000)), nullptr);

    // Scrolled anywhere, the rows there exist and no others: the ones that left are reused.
    for (int value : {scrollBar()->maximum() / 3, scrollBar()->maximum(), scrollBar()->maximum() / 2, 0}) {
        SCOPED_TRACE(value);
        scrollBar()->setValue(value);
        settle();
        expectRowsCoverTheView();
        EXPECT_LE(rowWidgets(), built + 10);
    }
    scrollBar()->setValue(scrollBar()->maximum());
    settle();
    // The end of the list: the last not-to-do task, its header in its place above.
    const auto lastRows = view->rows(TaskType::notTodo);
    ASSERT_FALSE(lastRows.empty());
    EXPECT_EQ(lastRows.back()->task().id, Uuid::fromInt(1000));
    EXPECT_EQ(inList(lastRows.back()).bottom() + 1 + 12, list()->viewport()->height());

    // The scroll range is the height of every listed row, whether built or not: the
    // header of the second section sits exactly below the last to-do row.
    list()->scrollTo(list()->listed(TaskType::todo).back());
    settle();
    const auto lastTodo = view->row(list()->listed(TaskType::todo).back());
    ASSERT_NE(lastTodo, nullptr);
    EXPECT_EQ(inList(view->sectionHeader(TaskType::notTodo)).top(), inList(lastTodo).bottom() + 1 + 2);
}

// A row is measured when it first comes into view, and may prove taller than a row of one
// line: the rows already in view do not move for it, and a task scrolled to lands in view.
TEST_F(TaskListViewTest, RowsMeasuredAsTheyComeIntoViewMoveNothingInView) {
    auto tasks = many(1000);
    // Far below, a title of several lines.
    for (int line = 0; line < 6; ++line) tasks[199].title += " and another line of its title";
    open(tasks);
    const auto fullyInView = [&](std::uint64_t n) {
        const auto* row = view->row(Uuid::fromInt(n));
        return row && list()->viewport()->rect().contains(inList(row)) &&
               row->height() == row->heightForWidth(row->width());
    };
    // From the top down to it, and back up to a wrapping title at the top.
    for (const std::uint64_t n : {200, 4}) {
        SCOPED_TRACE(n);
        list()->scrollTo(Uuid::fromInt(n));
        settle();
        EXPECT_TRUE(fullyInView(n));
        expectRowsCoverTheView();
    }

    // Straight to the end, past rows never shown, then up a step at a time: each step
    // moves the rows in view by the step, whatever the rows coming in measure.
    scrollBar()->setValue(scrollBar()->maximum());
    settle();
    constexpr int step = 25;
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        const TaskRowView* top = nullptr;
        for (auto type : {TaskType::todo, TaskType::notTodo}) {
            for (auto* row : view->rows(type)) {
                if (inList(row).top() >= 0 && (!top || inList(row).top() < inList(top).top())) top = row;
            }
        }
        ASSERT_NE(top, nullptr);
        const Uuid id = top->task().id;
        const int before = inList(top).top();
        scrollBar()->setValue(scrollBar()->value() - step);
        settle();
        ASSERT_NE(view->row(id), nullptr);
        EXPECT_EQ(inList(view->row(id)).top(), before + step);
        expectRowsCoverTheView();
    }
}

TEST_F(TaskListViewTest, AChangeToOneTaskTouchesOnlyItsRowAndAnotherWritersTaskJoinsTheList) {
    open(many(1000));
    std::map<TaskRowView*, Uuid> before;
    for (auto type : {TaskType::todo, TaskType::notTodo}) {
        for (auto* row : view->rows(type)) before.emplace(row, row->task().id);
    }
    ASSERT_GT(before.size(), 3u);

    // Paints reaching each row or anything in it from here on.
    struct PaintCounter : QObject {
        std::map<QObject*, TaskRowView*> rowOf;
        std::map<TaskRowView*, int> paints;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++paints[rowOf.at(watched)];
            return false;
        }
    } counter;
    for (const auto& [row, id] : before) {
        counter.rowOf[row] = row;
        row->installEventFilter(&counter);
        for (auto* child : row->findChildren<QWidget*>()) {
            counter.rowOf[child] = row;
            child->installEventFilter(&counter);
        }
    }
    settle();
    counter.paints.clear();

    // Ticked, dragged elsewhere, renamed elsewhere: only that row shows anything new.
    const Uuid changed = Uuid::fromInt(3);
    auto* changedRow = view->row(changed);
    ASSERT_NE(changedRow, nullptr);
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const std::vector<Change> changes{
        {"completed tick", [&] { QTest::mouseClick(changedRow->completionButton(), Qt::LeftButton); }},
        {"progress", [&] { store->send(AppFeature::Tasks{T::UpdateProgress{changed, 0.5}}); }},
        {"another writer's title",
         [&] {
             testing::anotherHolder(tasksState().tasks).withLock([&](TaskCollection& list) {
                 list.mutate(changed, [](TavlenTask& task) { task.title = "Task 3, renamed"; });
             });
         }},
    };
    QTest::mouseClick(view->filterButton(TaskFilter::all), Qt::LeftButton);
    settle();
    counter.paints.clear();
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        change.apply();
        settle();
        QTest::qWait(0);
        EXPECT_EQ(view->row(changed), changedRow);
        for (const auto& [row, id] : before) {
            EXPECT_EQ(view->row(id), row);
            if (row != changedRow) {
                EXPECT_EQ(counter.paints[row], 0) << row->task().title;
            }
        }
        EXPECT_GT(counter.paints[changedRow], 0);
        counter.paints.clear();
    }
    EXPECT_EQ(changedRow->titleLabel()->text(), "Task 3, renamed");
    EXPECT_EQ(changedRow->progressLabel()->text(), "50%");

    // A task that another writer appends is listed last, out of view and not built.
    TavlenTask added = task(5000, "Added by another program");
    testing::anotherHolder(tasksState().tasks).withLock([&](TaskCollection& list) { list.append(added); });
    settle();
    EXPECT_EQ(list()->listed(TaskType::todo).back(), added.id);
    EXPECT_EQ(view->row(added.id), nullptr);
    EXPECT_EQ(rowWidgets(), before.size() + 1);  // the rows and the measuring row alone
    list()->scrollTo(added.id);
    settle();
    ASSERT_NE(view->row(added.id), nullptr);
    EXPECT_EQ(view->row(added.id)->titleLabel()->text(), "Added by another program");
    expectRowsCoverTheView();
}

TEST_F(TaskListViewTest, TabWalksEveryTaskOfALongListScrollingEachIntoViewForTheScreenReader) {
    open(many(60), std::nullopt, "/vault");
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    view->rows(TaskType::todo).front()->completionButton()->setFocus(Qt::TabFocusReason);
    const auto listed = [&] {
        auto ids = list()->listed(TaskType::todo);
        const auto notTodo = list()->listed(TaskType::notTodo);
        ids.insert(ids.end(), notTodo.begin(), notTodo.end());
        return ids;
    }();

    // The task of the row holding the focus, and what a screen reader is told of it.
    const auto focusedRow = [&]() -> TaskRowView* {
        for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
            if (auto* row = dynamic_cast<TaskRowView*>(w)) return row;
        }
        return nullptr;
    };
    const auto stops = static_cast<int>(view->rows(TaskType::todo).front()->focusOrder().size());
    std::vector<Uuid> visited;
    for (int press = 0; press < 60 * stops + 5; ++press) {
        TaskRowView* row = focusedRow();
        if (!row) break;
        if (visited.empty() || visited.back() != row->task().id) visited.push_back(row->task().id);
        // The focused row is fully in view, and its control is named and shown to
        // assistive technology.
        const QRect shown = inList(row);
        EXPECT_TRUE(list()->viewport()->rect().contains(shown)) << row->task().title;
        auto* control = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(control->state().focused);
        EXPECT_FALSE(control->state().invisible);
        EXPECT_FALSE(control->text(QAccessible::Name).isEmpty());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // Every task, in list order, none skipped.
    EXPECT_EQ(visited, listed);

    // Back up with Shift+Tab from the end: the rows come back into view in reverse.
    list()->scrollTo(listed.back());
    settle();
    view->row(listed.back())->focusOrder().back()->setFocus(Qt::TabFocusReason);
    std::vector<Uuid> back;
    for (int press = 0; press < 5 * stops; ++press) {
        TaskRowView* row = focusedRow();
        if (!row) break;
        if (back.empty() || back.back() != row->task().id) back.push_back(row->task().id);
        EXPECT_TRUE(list()->viewport()->rect().contains(inList(row)));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    }
    ASSERT_GE(back.size(), 5u);
    EXPECT_EQ(std::vector<Uuid>(back.begin(), back.begin() + 5), std::vector<Uuid>(listed.rbegin(), listed.rbegin() + 5));

    // The accessible tree of the list holds what is shown: the visible rows' controls,
    // and no visible control of a task out of view.
    auto* tree = QAccessible::queryAccessibleInterface(list());
    ASSERT_NE(tree, nullptr);
    std::set<QObject*> seen;
    std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* node, int depth) {
        if (!node || depth > 16) return;
        if (!node->state().invisible) seen.insert(node->object());
        for (int i = 0; i < node->childCount(); ++i) walk(node->child(i), depth + 1);
    };
    walk(tree, 0);
    for (auto type : {TaskType::todo, TaskType::notTodo}) {
        for (auto* row : view->rows(type)) {
            if (!list()->viewport()->rect().intersects(inList(row))) continue;
            EXPECT_TRUE(seen.count(row->starButton())) << row->task().title;
        }
    }
    std::size_t visibleStars = 0;
    for (QObject* object : seen) visibleStars += object->objectName() == "starButton" ? 1 : 0;
    EXPECT_LT(visibleStars, 20u);
}

// A task added with the form to an empty list shows at once, in the height it needs,
// however the list came to be empty and whichever filter is chosen.
TEST_F(TaskListViewTest, TheFirstTaskAddedToAnEmptyListShowsAtOnce) {
    open({});
    struct Case {
        const char* how;
        std::function<void()> empty;
    };
    const std::vector<Case> cases{
        {"a new install", [] {}},
        {"its last task deleted",
         [&] { QTest::mouseClick(view->rows(TaskType::todo).front()->deleteButton(), Qt::LeftButton); }},
        {"emptied by another program under another filter",
         [&] {
             QTest::mouseClick(view->filterButton(TaskFilter::all), Qt::LeftButton);
             settle();
             testing::anotherHolder(tasksState().tasks).set(TaskCollection());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        c.empty();
        settle();
        ASSERT_TRUE(tasksState().tasks.get().empty());
        ASSERT_TRUE(view->rows(TaskType::todo).empty());

        QTest::keyClicks(view->newTaskTitleField(), "First");
        QTest::mouseClick(view->addButton(), Qt::LeftButton);
        settle();
        const auto rows = view->rows(TaskType::todo);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0]->titleLabel()->text(), "First");
        EXPECT_GT(rows[0]->height(), 0);
        EXPECT_TRUE(list()->viewport()->rect().contains(inList(rows[0])));
        expectRowsCoverTheView();
    }
}

TEST_F(TaskListViewTest, ADragOnARowGivenToAnotherTaskGoesNowhere) {
    open(many(300));
    auto* row = view->row(Uuid::fromInt(1));
    ASSERT_NE(row, nullptr);
    auto* slider = row->progressSlider();
    const QPoint middle(slider->width() / 2, slider->height() / 2);
    QTest::mousePress(slider, Qt::LeftButton, {}, middle);
    ASSERT_TRUE(slider->isEditing());

    // The list is scrolled far away meanwhile (by the keyboard, by another pointer): the
    // row is reused for a task now in view.
    scrollBar()->setValue(scrollBar()->maximum() / 2);
    settle();
    ASSERT_NE(row->task().id, Uuid::fromInt(1));
    EXPECT_FALSE(row->draggingProgress().has_value());
    QTest::mouseRelease(slider, Qt::LeftButton, {}, middle);
    EXPECT_TRUE(sentOf<T::UpdateProgress>().empty());
    EXPECT_EQ(stored(1).progress, 0);
    EXPECT_EQ(row->progressLabel()->text(), TaskRowView::percentText(row->task().progress));
}

}  // namespace
}  // namespace tavlen
