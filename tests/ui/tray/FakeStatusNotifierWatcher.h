#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QStringList>

namespace tavlen::testing {

// A desktop's StatusNotifierWatcher as far as an application can see it: the watcher that
// items register with, whose host (a panel that draws the items) is registered, or not (a
// watcher that another program started, or whose panel crashed), and which may refuse
// items. It announces a host that registers or leaves. Serves its calls on the thread it
// lives on.
class FakeStatusNotifierWatcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isStatusNotifierHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)

public:
    // Takes the watcher's name and object path on `connection`: a watcher that starts,
    // knowing no items.
    bool registerOn(QDBusConnection connection);
    // Gives them up: the watcher goes.
    void unregister();

    // Registers the panel's host, or lets it leave, and announces it.
    void setHostRegistered(bool registered);
    // Answers the registrations that come with an error, or accepts them.
    void setRefusesItems(bool refuses) { refusesItems_ = refuses; }

    bool isStatusNotifierHostRegistered() const { return hostRegistered_; }
    int protocolVersion() const { return 0; }
    // The service names of the items accepted, in order.
    const QStringList& registeredItems() const { return items_; }
    // The registrations asked for, refused ones included.
    int registrationsAsked() const { return registrationsAsked_; }

public slots:
    void RegisterStatusNotifierItem(const QString& service);
    void RegisterStatusNotifierHost(const QString& service);

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();
    void StatusNotifierHostUnregistered();

private:
    QDBusConnection connection_{QString()};
    QStringList items_;
    bool hostRegistered_ = true;
    bool refusesItems_ = false;
    int registrationsAsked_ = 0;
};

}  // namespace tavlen::testing
