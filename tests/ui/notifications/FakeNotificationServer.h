#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace tavlen::testing {

// A notification service like a desktop's: answers Notify with a new id, or with the
// replaced one, and keeps every request. Its calls are served on the thread it lives on.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Request {
        QString appName;
        uint replacesID = 0;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
        uint answeredID = 0;
    };

    // Takes the service name and object path on `connection`.
    bool registerOn(QDBusConnection connection);
    void unregister();

    const std::vector<Request>& requests() const { return requests_; }

public slots:
    uint Notify(const QString& appName, uint replacesID, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout);
    QStringList GetCapabilities();

private:
    QDBusConnection connection_{QString()};
    std::vector<Request> requests_;
    uint lastID_ = 0;
};

}  // namespace tavlen::testing
