/*
 * Drives a widget the way assistive software does: each helper looks up the widget's accessible
 * interface, fails with a reason when the needed part is missing, and otherwise acts on it
 * directly.
 */
#include "ui/AssistiveTool.h"

#include <QAccessible>
#include <QWidget>

namespace tavlen::testing {

::testing::AssertionResult performAction(QWidget& widget, const QString& action) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&widget);
    QAccessibleActionInterface* actions = accessible ? accessible->actionInterface() : nullptr;
    if (!actions) return ::testing::AssertionFailure() << "no accessible actions";
    const QStringList offered = actions->actionNames();
    // The failure lists the offered names, so a misspelled or missing action shows what the widget
    // does accept.
    if (!offered.contains(action)) {
        return ::testing::AssertionFailure()
               << "offers " << offered.join(QStringLiteral(", ")).toStdString() << ", not " << action.toStdString();
    }
    actions->doAction(action);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult replaceText(QWidget& widget, const QString& text) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&widget);
    QAccessibleEditableTextInterface* editable = accessible ? accessible->editableTextInterface() : nullptr;
    QAccessibleTextInterface* shown = accessible ? accessible->textInterface() : nullptr;
    if (!editable || !shown) return ::testing::AssertionFailure() << "no editable text";
    // Replacing from offset 0 through the shown character count covers the whole current text; an
    // empty field gets a plain insert.
    editable->replaceText(0, shown->characterCount(), text);
    return ::testing::AssertionSuccess();
}

}  // namespace tavlen::testing
