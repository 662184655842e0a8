#pragma once

#include <QDBusContext>
#include <QDBusVariant>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

class QMenu;

namespace tavlen {

// A menu's entries as panels read them over D-Bus (com.canonical.dbusmenu): one level,
// read from the menu at each request, an entry's click triggering its action. Lives on
// the main thread, where the bus delivers its calls.
class DBusMenu : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

public:
    // An entry and, as variants of entries, its children: (ia{sv}av).
    struct Layout {
        int id = 0;
        QVariantMap properties;
        QVariantList children;
    };
    // (ia{sv})
    struct EntryProperties {
        int id = 0;
        QVariantMap properties;
    };
    // (isvu)
    struct EntryEvent {
        int id = 0;
        QString eventId;
        QDBusVariant data;
        uint timestamp = 0;
    };

    // Registers the marshalling of the types above; before any object is exported.
    static void registerTypes();

    explicit DBusMenu(const QMenu& menu, QObject* parent = nullptr);

    uint version() const { return 3; }
    QString textDirection() const { return QStringLiteral("ltr"); }
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

public slots:
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                   tavlen::DBusMenu::Layout& layout);
    QList<tavlen::DBusMenu::EntryProperties> GetGroupProperties(const QList<int>& ids,
                                                                const QStringList& propertyNames);
    QDBusVariant GetProperty(int id, const QString& name);
    void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp);
    QList<int> EventGroup(const QList<tavlen::DBusMenu::EntryEvent>& events);
    bool AboutToShow(int id);
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors);

private:
    bool exists(int id) const;
    // The properties of entry `id` (0 is the menu itself), only those named unless none are.
    QVariantMap propertiesOf(int id, const QStringList& names) const;
    // Activates entry `id` for a click; false when there is no such entry.
    bool click(int id, const QString& eventId);

    const QMenu& menu_;
};

}  // namespace tavlen

Q_DECLARE_METATYPE(tavlen::DBusMenu::Layout)
Q_DECLARE_METATYPE(tavlen::DBusMenu::EntryProperties)
Q_DECLARE_METATYPE(tavlen::DBusMenu::EntryEvent)
