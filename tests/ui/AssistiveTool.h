#pragma once

#include <gtest/gtest.h>

#include <QString>

class QWidget;

namespace tavlen::testing {

// What a screen reader or a dictation tool does to a widget, in process, through the
// widget's accessible interface rather than by mouse or keys.

// Performs the widget's accessible action of that name (a checkable control's "Toggle", a
// button's "Press"); fails when the widget does not offer it.
::testing::AssertionResult performAction(QWidget& widget, const QString& action);
// Replaces the whole text of an editable widget through its editable-text interface.
::testing::AssertionResult replaceText(QWidget& widget, const QString& text);

}  // namespace tavlen::testing
