#include "TasksViewFixture.h"
#include "ui/tasks/TaskProgressSlider.h"
#include "ui/tasks/TaskRowView.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <limits>

namespace tavlen {
namespace {

using T = TasksFeature;

class TaskProgressSliderTest : public testing::TasksViewFixture {
protected:
    TaskRowView* row() const { return view->row(Uuid::fromInt(1)); }
    TaskProgressSlider* slider() const { return row()->progressSlider(); }
    QPoint at(double share) const {
        return {static_cast<int>(std::lround(slider()->width() * share)), slider()->height() / 2};
    }
    double valueAt(double share) const {
        return std::clamp(static_cast<double>(at(share).x()) / slider()->width(), 0.0, 1.0);
    }
};

TEST_F(TaskProgressSliderTest, ADragSendsOneUpdateWhenItEndsWithTheLastPosition) {
    open({task(1, "Slide")});
    ASSERT_GT(slider()->width(), 100);
    QTest::mousePress(slider(), Qt::LeftButton, {}, at(0.2));
    QTest::mouseMove(slider(), at(0.5));
    QTest::mouseMove(slider(), at(0.8));
    // While dragging the row follows the pointer; the store hears nothing.
    EXPECT_TRUE(slider()->isEditing());
    EXPECT_TRUE(sentOf<T::UpdateProgress>().empty());
    EXPECT_EQ(stored(1).progress, 0);
    EXPECT_EQ(row()->progressLabel()->text(), TaskRowView::percentText(valueAt(0.8)));
    ASSERT_TRUE(row()->draggingProgress().has_value());

    QTest::mouseRelease(slider(), Qt::LeftButton, {}, at(0.8));
    const auto updates = sentOf<T::UpdateProgress>();
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0], (T::UpdateProgress{Uuid::fromInt(1), valueAt(0.8)}));
    EXPECT_EQ(stored(1).progress, valueAt(0.8));
    EXPECT_EQ(stored(1).status, TaskStatus::inProgress);
    EXPECT_FALSE(row()->draggingProgress().has_value());
    EXPECT_FALSE(slider()->isEditing());
    EXPECT_EQ(row()->progressLabel()->text(), TaskRowView::percentText(valueAt(0.8)));
}

TEST_F(TaskProgressSliderTest, APressWithoutMovementAndDragsPastEitherEndCommitTheClampedPosition) {
    struct Case {
        const char* name;
        double pressAt;
        double releaseAt;
        double expected;  // negative: the value under the release point
        const char* label;
    };
    const std::vector<Case> cases{
        {"press without movement", 0.3, 0.3, -1, nullptr},
        {"past the leading end", 0.5, -0.5, 0, "0%"},
        {"past the trailing end", 0.5, 1.7, 1, "100%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sent.clear();
        open({task(1, "Slide")});
        // "All" keeps the row listed when the task completes at 100 %.
        QTest::mouseClick(view->filterButton(TaskFilter::all), Qt::LeftButton);
        QTest::mousePress(slider(), Qt::LeftButton, {}, at(c.pressAt));
        if (c.releaseAt != c.pressAt) QTest::mouseMove(slider(), at(c.releaseAt));
        if (c.label) {
            EXPECT_EQ(row()->progressLabel()->text(), c.label);
        }
        QTest::mouseRelease(slider(), Qt::LeftButton, {}, at(c.releaseAt));
        const double expected = c.expected < 0 ? valueAt(c.releaseAt) : c.expected;
        const auto updates = sentOf<T::UpdateProgress>();
        ASSERT_EQ(updates.size(), 1u);
        EXPECT_EQ(updates[0].progress, expected);
        EXPECT_EQ(stored(1).progress, expected);
        view.reset();
        settle();
    }
}

TEST_F(TaskProgressSliderTest, ARowThatLeavesTheListWithItsOwnDragIsNotTouchedAfterwards) {
    open({task(1, "Finish me"), task(2, "Stay")});
    // Under "進行中" the task completes at 100 % and its row goes while its slider reports.
    QTest::mousePress(slider(), Qt::LeftButton, {}, at(0.5));
    QTest::mouseMove(slider(), at(1.2));
    QTest::mouseRelease(slider(), Qt::LeftButton, {}, at(1.2));
    EXPECT_EQ(sentOf<T::UpdateProgress>().size(), 1u);
    EXPECT_EQ(stored(1).status, TaskStatus::completed);
    EXPECT_EQ(view->row(Uuid::fromInt(1)), nullptr);
    settle();
    ASSERT_EQ(view->rows(TaskType::todo).size(), 1u);
}

TEST(TaskRowPercentTest, ThePercentageIsTruncatedNotClampedAndSurvivesAnyValue) {
    const std::vector<std::pair<double, QString>> cases{
        {0.5, "50%"}, {0.999, "99%"}, {1, "100%"}, {0, "0%"}, {1.5, "150%"}, {-0.001, "0%"}, {-0.25, "-25%"},
    };
    for (const auto& [progress, text] : cases) EXPECT_EQ(TaskRowView::percentText(progress), text) << progress;
    for (double odd :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300, -1e300}) {
        EXPECT_FALSE(TaskRowView::percentText(odd).isEmpty());
    }
}

}  // namespace
}  // namespace tavlen
