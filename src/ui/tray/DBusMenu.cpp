/*
 * Serves a QMenu's top-level actions over D-Bus in the dbusmenu layout. Entry 0 is the menu itself
 * and entry n is the action at index n - 1, read afresh from the menu at every request. The
 * streaming operators turn Layout, EntryProperties and EntryEvent into D-Bus structures, and
 * registerTypes must have run before these types cross the bus. The request slots check ids with
 * exists, build properties with propertiesOf and send clicks through click. Their failures go back
 * to the caller through sendErrorReply.
 */
#include "ui/tray/DBusMenu.h"

#include <QAction>
#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMetaType>
#include <QMenu>

namespace tavlen {

// Each child is written as a variant that itself holds a Layout, so Layout must be registered as a
// metatype before a layout with children is sent.
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenu::Layout& layout) {
    argument.beginStructure();
    argument << layout.id << layout.properties;
    argument.beginArray(qMetaTypeId<QDBusVariant>());
    for (const auto& child : layout.children) argument << QDBusVariant(child);
    argument.endArray();
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenu::Layout& layout) {
    argument.beginStructure();
    argument >> layout.id >> layout.properties;
    // Cleared first so that a reused Layout keeps none of its earlier children.
    layout.children.clear();
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        layout.children.append(child.variant());
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenu::EntryProperties& entry) {
    argument.beginStructure();
    argument << entry.id << entry.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenu::EntryProperties& entry) {
    argument.beginStructure();
    argument >> entry.id >> entry.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenu::EntryEvent& event) {
    argument.beginStructure();
    argument << event.id << event.eventId << event.data << event.timestamp;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenu::EntryEvent& event) {
    argument.beginStructure();
    argument >> event.id >> event.eventId >> event.data >> event.timestamp;
    argument.endStructure();
    return argument;
}

namespace {
// Menus mark the mnemonic with "_" where Qt uses "&".
QString menuLabel(const QString& text) {
    // "&Save_As" becomes "_Save__As" and "&&" becomes "&". A lone '&' at the end fails the bounds
    // test and is copied as it stands.
    QString label;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
            label += text[i] == QLatin1Char('&') ? QStringLiteral("&") : QStringLiteral("_") + text[i];
        } else if (text[i] == QLatin1Char('_')) {
            label += QStringLiteral("__");
        } else {
            label += text[i];
        }
    }
    return label;
}

QVariantMap entryProperties(const QAction& action) {
    // A separator carries only its type, with no label, enabled or visible property.
    if (action.isSeparator()) return {{QStringLiteral("type"), QStringLiteral("separator")}};
    return {{QStringLiteral("label"), menuLabel(action.text())},
            {QStringLiteral("enabled"), action.isEnabled()},
            {QStringLiteral("visible"), action.isVisible()}};
}
}  // namespace

void DBusMenu::registerTypes() {
    qDBusRegisterMetaType<Layout>();
    qDBusRegisterMetaType<EntryProperties>();
    qDBusRegisterMetaType<QList<EntryProperties>>();
    qDBusRegisterMetaType<EntryEvent>();
    qDBusRegisterMetaType<QList<EntryEvent>>();
}

DBusMenu::DBusMenu(const QMenu& menu, QObject* parent) : QObject(parent), menu_(menu) {}

// With three actions, the valid ids are 0 to 3, where 0 is the root.
bool DBusMenu::exists(int id) const { return id >= 0 && id <= menu_.actions().size(); }

QVariantMap DBusMenu::propertiesOf(int id, const QStringList& names) const {
    // The root announces that it has children. Any other id reads its action's current text and
    // state.
    QVariantMap all = id == 0 ? QVariantMap{{QStringLiteral("children-display"), QStringLiteral("submenu")}}
                              : entryProperties(*menu_.actions().at(id - 1));
    if (names.isEmpty()) return all;
    QVariantMap named;
    for (const auto& name : names) {
        // Unknown names are left out rather than reported.
        if (all.contains(name)) named.insert(name, all.value(name));
    }
    return named;
}

bool DBusMenu::click(int id, const QString& eventId) {
    // Id 0 passes exists but is the menu itself, not an action, so it cannot be clicked.
    if (id <= 0 || !exists(id)) return false;
    QAction* action = menu_.actions().at(id - 1);
    // Other event ids and clicks on disabled actions are accepted without effect, so they still
    // count as known entries.
    if (eventId == QLatin1String("clicked") && action->isEnabled()) action->trigger();
    return true;
}

uint DBusMenu::GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames, Layout& layout) {
    if (!exists(parentId)) {
        // After sendErrorReply, the bus sends the error in place of the returned revision.
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("No menu entry %1").arg(parentId));
        return 0;
    }
    layout = {parentId, propertiesOf(parentId, propertyNames), {}};
    // Only the root has children. Depth 0 asks for none, and any other depth, -1 included, gets
    // the single level there is.
    if (parentId == 0 && recursionDepth != 0) {
        for (int id = 1; id <= menu_.actions().size(); ++id) {
            layout.children.append(QVariant::fromValue(Layout{id, propertiesOf(id, propertyNames), {}}));
        }
    }
    // The entries never change: one revision.
    return 1;
}

QList<DBusMenu::EntryProperties> DBusMenu::GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames) {
    QList<EntryProperties> entries;
    for (const int id : ids) {
        // Unknown ids are skipped without an error.
        if (exists(id)) entries.append({id, propertiesOf(id, propertyNames)});
    }
    return entries;
}

QDBusVariant DBusMenu::GetProperty(int id, const QString& name) {
    // An unknown id yields an empty map and so takes the same error path as a missing property.
    const QVariantMap properties = exists(id) ? propertiesOf(id, {name}) : QVariantMap();
    if (!properties.contains(name)) {
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("No property %1 of menu entry %2").arg(name).arg(id));
        return {};
    }
    return QDBusVariant(properties.value(name));
}

void DBusMenu::Event(int id, const QString& eventId, const QDBusVariant&, uint) {
    if (!click(id, eventId)) sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("No menu entry %1").arg(id));
}

QList<int> DBusMenu::EventGroup(const QList<EntryEvent>& events) {
    QList<int> unknown;
    for (const auto& event : events) {
        // The ids reported back are those that click rejected, including 0.
        if (!click(event.id, event.eventId)) unknown.append(event.id);
    }
    return unknown;
}

// False tells the panel that the layout needs no update before showing.
bool DBusMenu::AboutToShow(int) { return false; }

QList<int> DBusMenu::AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
    for (const int id : ids) {
        if (!exists(id)) idErrors.append(id);
    }
    // No entry needs an update. Only the unknown ids are reported, through idErrors.
    return {};
}

}  // namespace tavlen
