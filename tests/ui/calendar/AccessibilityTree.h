#pragma once

#include <QDBusConnection>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tavlen::testing {

// One object that an application shows to screen readers.
struct AccessibleNode {
    QString service;
    QString path;
    QString name;
    QString description;
    bool visible = false;  // not hidden, though it may be scrolled out of sight
};

// What a screen reader sees of the applications on an accessibility bus: their objects,
// read over the bus the way assistive tools read them, and their default actions.
class AccessibilityTree {
public:
    explicit AccessibilityTree(QDBusConnection connection);

    // Every object of every application on the bus, depth first, at most `limit`.
    std::vector<AccessibleNode> nodes(int limit = 5000) const;
    std::optional<AccessibleNode> find(const std::function<bool(const AccessibleNode&)>& matches) const;
    // The first visible object of that name.
    std::optional<AccessibleNode> named(const QString& name) const;
    // The object's first action, as a screen reader's "activate": a button's press.
    bool activate(const AccessibleNode& node) const;
    // Replaces the text of an editable object, as a screen reader's typing does.
    bool setText(const AccessibleNode& node, const QString& text) const;
    // Sets the current value of an object that has one (a slider's), as a screen reader does.
    bool setValue(const AccessibleNode& node, double value) const;

private:
    void collect(const QString& service, const QString& path, int depth, int limit,
                 std::vector<AccessibleNode>& out) const;
    QString property(const QString& service, const QString& path, const QString& name) const;
    bool isVisible(const QString& service, const QString& path) const;

    QDBusConnection connection_;
};

}  // namespace tavlen::testing
