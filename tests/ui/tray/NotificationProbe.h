#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace tavlen::testing {

// A notification service that counts the capability queries, which the application makes
// when it asks for permission to post: once each time its popup appears.
class NotificationProbe : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    bool registerOn(QDBusConnection connection);
    void unregister();
    int capabilityRequests() const { return capabilityRequests_; }

public slots:
    QStringList GetCapabilities();
    uint Notify(const QString& appName, uint replacesID, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout);

private:
    QDBusConnection connection_{QString()};
    int capabilityRequests_ = 0;
    uint lastID_ = 0;
};

}  // namespace tavlen::testing
