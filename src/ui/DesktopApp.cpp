#include "ui/DesktopApp.h"

#include "base/MainThread.h"
#include "base/SharedFile.h"
#include "ui/PopupWindow.h"
#include "ui/QtExecutor.h"
#include "ui/TabsView.h"
#include "ui/Theme.h"
#include "ui/TrayController.h"

#include <QApplication>
#include <QSystemTrayIcon>

#include <memory>

namespace tavlen {

int runDesktopApplication(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tavlen"));
    QApplication::setQuitOnLastWindowClosed(false);
    Theme::applyDark(app);
    MainThread::install(std::make_shared<QtExecutor>(&app));

    PopupWindow popup(QSystemTrayIcon::isSystemTrayAvailable());
    auto* tabs = new TabsView;
    popup.setContent(tabs);
    TrayController tray(popup);
    tray.setLabel(QStringLiteral("timer"), QString());
    if (!tray.hasTray()) {
        QApplication::setQuitOnLastWindowClosed(true);
        popup.show();
    }
    // Changes that wait for their throttled write reach the disk before the process ends.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { flushSharedFiles(); });
    return QApplication::exec();
}

}  // namespace tavlen
