#include "ui/tray/StatusNotifierRegistration.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include <tuple>

namespace tavlen {
namespace {
const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");

QDBusMessage callToWatcher(const QString& interface, const QString& method) {
    auto call = QDBusMessage::createMethodCall(watcherService, watcherPath, interface, method);
    // Only a watcher that runs counts: the bus is not to start one for the call.
    call.setAutoStartService(false);
    return call;
}

bool saysNoWatcher(const QDBusMessage& answer) {
    return answer.type() == QDBusMessage::ErrorMessage &&
           (answer.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
            answer.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"));
}
}  // namespace

StatusNotifierRegistration::StatusNotifierRegistration(const QDBusConnection& bus, QObject* parent)
    : QObject(parent),
      bus_(bus),
      watcher_(new QDBusServiceWatcher(watcherService, bus, QDBusServiceWatcher::WatchForOwnerChange, this)) {
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) { onWatcherOwnerChanged(owner); });
    // An announcement only prompts a question to the watcher, whose answer counts: its
    // sender is not checked.
    for (const auto* announcement : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"}) {
        bus_.connect(QString(), watcherPath, watcherService, QString::fromLatin1(announcement), this,
                     SLOT(onHostAnnounced()));
    }
    registerItem();
    askForHost();
}

bool StatusNotifierRegistration::isShown() const {
    return watcherRuns_ == true && hostRegistered_ == true && accepted_ == true;
}

bool StatusNotifierRegistration::hasAnswered() const {
    return watcherRuns_ == false || hostRegistered_ == false || accepted_ == false || isShown();
}

void StatusNotifierRegistration::registerItem() {
    auto call = callToWatcher(watcherService, QStringLiteral("RegisterStatusNotifierItem"));
    // The item is known by the connection's own name: taking a well-known one would wait on
    // the bus.
    call << bus_.baseService();
    whenAnswered(bus_.asyncCall(call), [this](const QDBusMessage& answer) {
        if (fromRunningWatcher(answer)) accepted_ = answer.type() == QDBusMessage::ReplyMessage;
    });
}

void StatusNotifierRegistration::askForHost() {
    auto call = callToWatcher(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << watcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    whenAnswered(bus_.asyncCall(call), [this](const QDBusMessage& answer) {
        if (!fromRunningWatcher(answer)) return;
        // A watcher that cannot say whether a host is registered is taken to have none.
        hostRegistered_ = answer.type() == QDBusMessage::ReplyMessage &&
                          answer.arguments().value(0).value<QDBusVariant>().variant().toBool();
    });
}

void StatusNotifierRegistration::onHostAnnounced() {
    askForHost();
    // A watcher may refuse items while no host is registered: a host that comes is worth
    // another try.
    if (accepted_ == false) registerItem();
}

void StatusNotifierRegistration::onWatcherOwnerChanged(const QString& owner) {
    changing([this, &owner] {
        ++generation_;
        hostRegistered_.reset();
        accepted_.reset();
        watcherRuns_ = !owner.isEmpty();
        if (owner.isEmpty()) return;
        // A watcher that comes, a panel's that starts again, knows no item yet.
        registerItem();
        askForHost();
    });
}

void StatusNotifierRegistration::whenAnswered(const QDBusPendingCall& call,
                                              std::function<void(const QDBusMessage&)> take) {
    auto* answer = new QDBusPendingCallWatcher(call, this);
    connect(answer, &QDBusPendingCallWatcher::finished, this,
            [this, answer, take = std::move(take), asked = generation_] {
                answer->deleteLater();
                if (asked != generation_) return;
                changing([&] { take(answer->reply()); });
            });
}

bool StatusNotifierRegistration::fromRunningWatcher(const QDBusMessage& answer) {
    if (saysNoWatcher(answer)) {
        watcherRuns_ = false;
        hostRegistered_.reset();
        accepted_.reset();
        return false;
    }
    watcherRuns_ = true;
    return true;
}

void StatusNotifierRegistration::changing(const std::function<void()>& change) {
    const auto before = std::tuple(isShown(), hasAnswered(), watcherRuns_);
    change();
    if (std::tuple(isShown(), hasAnswered(), watcherRuns_) != before) emit changed();
}

}  // namespace tavlen
