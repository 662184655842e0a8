#pragma once

#include <QString>

namespace tavlen::testing {

// Where the desktop's notification service answers on the session bus.
inline const QString notificationsService = QStringLiteral("org.freedesktop.Notifications");
inline const QString notificationsPath = QStringLiteral("/org/freedesktop/Notifications");

}  // namespace tavlen::testing
