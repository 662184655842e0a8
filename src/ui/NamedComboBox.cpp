/*
 * Gives NamedComboBox an accessible reading of its own. A factory, installed once when the first
 * box is built, hands assistive technology a ComboBox-role interface whose name comes from
 * setAccessibleName, while its value is the edited line or the current entry. The popup's list is
 * the first child, and the line edit is the second only while the box is editable. One toggle
 * stands behind both of its action names.
 */
#include "ui/NamedComboBox.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QLineEdit>

namespace tavlen {
namespace {

// Qt's reading of a combo box, but for the name: its children (the list, and the line of
// an editable one), its states and its popup action.
class NamedComboBoxAccessible : public QAccessibleWidget {
public:
    explicit NamedComboBoxAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    static QAccessibleInterface* create(const QString& className, QObject* object) {
        // Returning null lets Qt try other factories and then its own readings, so only the
        // NamedComboBox class name is claimed here.
        if (className != QLatin1String(NamedComboBox::staticMetaObject.className())) return nullptr;
        auto* box = qobject_cast<NamedComboBox*>(object);
        return box ? new NamedComboBoxAccessible(box) : nullptr;
    }

    QString text(QAccessible::Text t) const override {
        // An editable box gives its line edit's text, so text typed but not yet taken as an entry
        // is read as the value.
        if (t == QAccessible::Value) return box()->isEditable() ? box()->lineEdit()->text() : box()->currentText();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = isExpanded();
        s.editable = box()->isEditable();
        return s;
    }

    // Children are numbered 0 for the list view and 1 for the line edit, and child and
    // indexOfChild keep the same numbering.
    int childCount() const override { return box()->isEditable() ? 2 : 1; }

    QAccessibleInterface* child(int index) const override {
        if (index == 0) return QAccessible::queryAccessibleInterface(box()->view());
        if (index == 1 && box()->isEditable()) return QAccessible::queryAccessibleInterface(box()->lineEdit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child) return -1;
        if (child->object() == box()->view()) return 0;
        if (box()->isEditable() && child->object() == box()->lineEdit()) return 1;
        return -1;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

    QString localizedActionDescription(const QString& name) const override {
        if (name == showMenuAction() || name == pressAction())
            return QComboBox::tr("Open the combo box selection popup");
        return {};
    }

    // Unknown action names do nothing; either known one closes the popup while its list is visible
    // and opens it otherwise.
    void doAction(const QString& name) override {
        if (name != showMenuAction() && name != pressAction()) return;
        if (isExpanded()) {
            box()->hidePopup();
        } else {
            box()->showPopup();
        }
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
    bool isExpanded() const { return box()->view() && box()->view()->isVisible(); }
};

}  // namespace

NamedComboBox::NamedComboBox(const QString& accessibleName, QWidget* parent) : QComboBox(parent) {
    // The function-local static installs the factory once per process, however many boxes are
    // made, and does it before this box's name is set.
    static const bool installed = [] {
        QAccessible::installFactory(&NamedComboBoxAccessible::create);
        return true;
    }();
    (void)installed;
    setAccessibleName(accessibleName);
}

}  // namespace tavlen
