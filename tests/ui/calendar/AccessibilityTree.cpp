/*
 * Reads the accessibility tree that applications publish on a D-Bus connection, through the AT-SPI
 * interfaces a screen reader uses, and drives their actions, text and values. nodes walks every
 * other unique bus name from its root object; collect recurses depth first through GetChildren and
 * fetches each child's name, description and state, so each node costs four blocking calls. find
 * and named rebuild the whole list on every call and return the first match in that order. A
 * failed or empty reply yields an empty string, false, or no node.
 */
#include "ui/calendar/AccessibilityTree.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace tavlen::testing {
namespace {

const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
// Each blocking call waits at most this long, so an application that does not answer costs five
// seconds per call rather than a hang.
constexpr int callTimeoutMs = 5000;
// Caps the recursion depth, so even a tree that loops back on itself ends.
constexpr int maxDepth = 64;
constexpr uint visibleState = 30;  // of the accessibility bus's state set

}  // namespace

AccessibilityTree::AccessibilityTree(QDBusConnection connection) : connection_(std::move(connection)) {}

QString AccessibilityTree::property(const QString& service, const QString& path, const QString& name) const {
    auto get = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                              QStringLiteral("Get"));
    get << accessibleInterface << name;
    const auto reply = connection_.call(get, QDBus::Block, callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    // The reply holds a D-Bus variant; it is unwrapped to a QVariant and read as a string, which
    // is empty for a value that is not text.
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
}

bool AccessibilityTree::isVisible(const QString& service, const QString& path) const {
    auto call = QDBusMessage::createMethodCall(service, path, accessibleInterface, QStringLiteral("GetState"));
    const auto reply = connection_.call(call, QDBus::Block, callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    const auto words = qdbus_cast<QList<uint>>(reply.arguments().constFirst());
    // The state set arrives as a list of 32-bit words; bit 30 lies in the first one, so only that
    // word is read.
    return !words.isEmpty() && (words.constFirst() & (1u << visibleState)) != 0;
}

void AccessibilityTree::collect(const QString& service, const QString& path, int depth, int limit,
                                std::vector<AccessibleNode>& out) const {
    // Checked before the call, so a full list stops the walk with no further bus traffic.
    if (depth > maxDepth || static_cast<int>(out.size()) >= limit) return;
    auto call = QDBusMessage::createMethodCall(service, path, accessibleInterface, QStringLiteral("GetChildren"));
    const auto reply = connection_.call(call, QDBus::Block, callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return;
    std::vector<std::pair<QString, QString>> children;
    const auto list = reply.arguments().constFirst().value<QDBusArgument>();
    // Each child is a pair of bus name and object path; all are read out before any recursion,
    // which makes calls of its own.
    list.beginArray();
    while (!list.atEnd()) {
        QString childService;
        QDBusObjectPath childPath;
        list.beginStructure();
        list >> childService >> childPath;
        list.endStructure();
        children.emplace_back(childService, childPath.path());
    }
    list.endArray();
    for (const auto& [childService, childPath] : children) {
        if (static_cast<int>(out.size()) >= limit) return;
        // The parent goes in before its descendants, so the list is in preorder.
        out.push_back({childService, childPath, property(childService, childPath, QStringLiteral("Name")),
                       property(childService, childPath, QStringLiteral("Description")),
                       isVisible(childService, childPath)});
        collect(childService, childPath, depth + 1, limit, out);
    }
}

std::vector<AccessibleNode> AccessibilityTree::nodes(int limit) const {
    std::vector<AccessibleNode> out;
    const auto names = connection_.interface()->registeredServiceNames().value();
    for (const auto& service : names) {
        // Each application serves its tree under its own connection's name.
        if (!service.startsWith(QLatin1Char(':')) || service == connection_.baseService()) continue;
        collect(service, rootPath, 0, limit, out);
    }
    return out;
}

std::optional<AccessibleNode> AccessibilityTree::find(const std::function<bool(const AccessibleNode&)>& matches) const {
    for (auto& node : nodes()) {
        if (matches(node)) return node;
    }
    return std::nullopt;
}

std::optional<AccessibleNode> AccessibilityTree::named(const QString& name) const {
    return find([&](const AccessibleNode& node) { return node.visible && node.name == name; });
}

bool AccessibilityTree::activate(const AccessibleNode& node) const {
    auto call = QDBusMessage::createMethodCall(node.service, node.path, QStringLiteral("org.a11y.atspi.Action"),
                                               QStringLiteral("DoAction"));
    call << 0;
    const auto reply = connection_.call(call, QDBus::Block, callTimeoutMs);
    // Success needs a reply whose first argument is true, not just any reply.
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().constFirst().toBool();
}

bool AccessibilityTree::setText(const AccessibleNode& node, const QString& text) const {
    auto call = QDBusMessage::createMethodCall(node.service, node.path, QStringLiteral("org.a11y.atspi.EditableText"),
                                               QStringLiteral("SetTextContents"));
    call << text;
    const auto reply = connection_.call(call, QDBus::Block, callTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().constFirst().toBool();
}

bool AccessibilityTree::setValue(const AccessibleNode& node, double value) const {
    auto call = QDBusMessage::createMethodCall(node.service, node.path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                               QStringLiteral("Set"));
    call << QStringLiteral("org.a11y.atspi.Value") << QStringLiteral("CurrentValue")
         << QVariant::fromValue(QDBusVariant(value));
    // Set returns no value, so any reply counts as success.
    return connection_.call(call, QDBus::Block, callTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

}  // namespace tavlen::testing
