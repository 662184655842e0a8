#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

namespace tavlen::testing {

// A desktop panel's tray host as far as an application can see it: the watcher that items
// register with, with a host registered. Serves its calls on the thread it lives on.
class FakeStatusNotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isStatusNotifierHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)

public:
    // Takes the watcher's name and object path on `connection`.
    bool registerOn(QDBusConnection connection);
    void unregister();

    bool isStatusNotifierHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    // The service names the items registered under, in order.
    const QStringList& registeredItems() const { return items_; }

public slots:
    void RegisterStatusNotifierItem(const QString& service);
    void RegisterStatusNotifierHost(const QString& service);

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    QDBusConnection connection_{QString()};
    QStringList items_;
};

}  // namespace tavlen::testing
