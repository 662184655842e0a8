#pragma once

#include <gtest/gtest.h>
#include <QString>
#include <QStringList>
#include <QTest>

class QWidget;

namespace tavlen::testing {

// Renders `widget` (at its current size, laid out and polished) to
// <build folder>/ui-snapshots/<name>.png, so that a person can look at the views.
// Returns the file's path.
QString saveSnapshot(QWidget& widget, const QString& name);

// The texts a person sees in `root`: of its labels and buttons that are visible within it,
// top to bottom, then left to right. Labels that show only a picture are left out.
QStringList visibleTexts(QWidget& root);

// Runs the event loop until `get()` equals `expected`, at most `timeoutMs`. For gtest:
// EXPECT_TRUE(eventually([&] { return value(); }, expected)). QTRY_* cannot serve here, as
// its failures do not reach gtest.
template <class Get, class T>
::testing::AssertionResult eventually(Get get, const T& expected, int timeoutMs = 30000) {
    if (QTest::qWaitFor([&] { return get() == expected; }, timeoutMs)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "still " << ::testing::PrintToString(get()) << " after " << timeoutMs
                                         << " ms, not " << ::testing::PrintToString(expected);
}

}  // namespace tavlen::testing
