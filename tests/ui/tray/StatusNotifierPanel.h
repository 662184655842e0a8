#pragma once

#include "ui/tray/FakeStatusNotifierWatcher.h"

#include <QDBusConnection>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace tavlen::testing {

// A desktop panel as a tray item meets it over a bus: the watcher the item registers
// with, reads of the item's properties, and the item's announcements heard. Calls are
// answered by the panel's own thread, the test's, while it waits.
class StatusNotifierPanel : public QObject {
    Q_OBJECT
public:
    explicit StatusNotifierPanel(const QString& busAddress);  // throws without a connection
    ~StatusNotifierPanel() override;

    // Registers the watcher: the panel appears on the bus.
    void start();
    // Unregisters it: the panel goes, as when it crashes.
    void stop();
    // The panel's watcher, for what it says of its host and of the items it takes.
    FakeStatusNotifierWatcher& watcher() { return watcher_; }
    // The first item registered, waited for a bounded time; empty if none came.
    QString waitForItem();

    // Calls the item's `method` (Activate, ContextMenu) at a point, as a click on it does.
    void click(const QString& method, int x, int y);

    // The item's properties as a panel reads them; empty when the item does not answer.
    QString label() const;
    QString toolTipTitle() const;
    QList<QImage> pictures() const;  // IconPixmap

    // What the item announced, in order.
    const QStringList& announcedLabels() const { return labels_; }
    int announcedIcons() const { return icons_; }

private slots:
    void onNewLabel(const QString& label, const QString& guide);
    void onNewIcon();

private:
    QVariant property(const QString& name) const;

    QString connectionName_;
    QDBusConnection connection_;
    FakeStatusNotifierWatcher watcher_;
    QStringList labels_;
    int icons_ = 0;
};

}  // namespace tavlen::testing
