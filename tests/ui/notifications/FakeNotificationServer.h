#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace tavlen::testing {

// A notification service like a desktop's: answers Notify with a new id, or with the
// replaced one, and keeps every request. Its calls are served on the thread it lives on.
// A hung service takes its calls and answers none of them.
class FakeNotificationServer : public QObject, protected QDBusContext {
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

    // From now on every call is taken and never answered; each is kept by its method name.
    void hang() { answering_ = false; }
    // Calls from now on are answered again; the ones taken stay unanswered.
    void answer() { answering_ = true; }
    const QStringList& unanswered() const { return unanswered_; }

public slots:
    uint Notify(const QString& appName, uint replacesID, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout);
    QStringList GetCapabilities();

private:
    // True when the call may be answered; else it is kept unanswered.
    bool answers(const QString& method);

    QDBusConnection connection_{QString()};
    bool answering_ = true;
    QStringList unanswered_;
    std::vector<Request> requests_;
    uint lastID_ = 0;
};

}  // namespace tavlen::testing
