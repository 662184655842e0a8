#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QDBusMessage;
class QDBusPendingCall;
class QDBusServiceWatcher;

namespace tavlen {

// The tray item's place in a panel: registers the item that the connection of `bus`
// exports with the StatusNotifierWatcher and follows whether a panel shows it. A watcher
// alone shows nothing (another program may have started it, or its panel crashed): the
// item is shown while a watcher runs, a host (the panel's part that draws the items) is
// registered with it, and it accepted the item. The watcher is followed as it comes, goes
// and comes back, and as it announces a host that registered or left.
//
// Every call is sent without waiting; its answer is taken when it comes, and dropped when
// the watcher that gave it is no longer the one on the bus. Main thread only.
class StatusNotifierRegistration : public QObject {
    Q_OBJECT
public:
    explicit StatusNotifierRegistration(const QDBusConnection& bus, QObject* parent = nullptr);

    // A panel shows the item.
    bool isShown() const;
    // The answers so far tell whether the item is shown; false while they are awaited.
    bool hasAnswered() const;
    // Whether a watcher owns its name on the bus; unknown before the first answer.
    std::optional<bool> watcherRuns() const { return watcherRuns_; }

signals:
    // isShown(), hasAnswered() or watcherRuns() changed.
    void changed();

private slots:
    void onHostAnnounced();

private:
    void onWatcherOwnerChanged(const QString& owner);
    void registerItem();
    void askForHost();
    // Calls `take` with the answer to `call` while the watcher asked is still the one.
    void whenAnswered(const QDBusPendingCall& call, std::function<void(const QDBusMessage&)> take);
    // Takes what an answer says of the watcher itself; false when no watcher runs.
    bool fromRunningWatcher(const QDBusMessage& answer);
    // Runs `change` and tells of it when it changed what is known.
    void changing(const std::function<void()>& change);

    QDBusConnection bus_;
    QDBusServiceWatcher* watcher_;
    // Counts the watchers seen on the bus, so that an earlier one's answers are dropped.
    unsigned generation_ = 0;
    std::optional<bool> watcherRuns_;
    std::optional<bool> hostRegistered_;
    std::optional<bool> accepted_;
};

}  // namespace tavlen
