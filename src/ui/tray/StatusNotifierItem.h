#pragma once

#include "ui/tray/DBusMenu.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

class QMenu;

namespace tavlen {

// The tray item as panels read it over D-Bus (org.kde.StatusNotifierItem): its picture, its
// tooltip, its label beside the picture (XAyatanaLabel) and `menu` as its menu, exported
// under the connection's own name. StatusNotifierRegistration makes it known to a panel.
// Main thread only.
class StatusNotifierItem : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ title)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconName READ noName)
    Q_PROPERTY(QList<tavlen::StatusNotifierItem::Pixmap> IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ noName)
    Q_PROPERTY(QList<tavlen::StatusNotifierItem::Pixmap> OverlayIconPixmap READ noPixmap)
    Q_PROPERTY(QString AttentionIconName READ noName)
    Q_PROPERTY(QList<tavlen::StatusNotifierItem::Pixmap> AttentionIconPixmap READ noPixmap)
    Q_PROPERTY(QString AttentionMovieName READ noName)
    Q_PROPERTY(QString IconThemePath READ noName)
    Q_PROPERTY(tavlen::StatusNotifierItem::ToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
    Q_PROPERTY(QString XAyatanaLabel READ label)
    Q_PROPERTY(QString XAyatanaLabelGuide READ noName)

public:
    // A picture, ARGB32 in network byte order: (iiay).
    struct Pixmap {
        int width = 0;
        int height = 0;
        QByteArray bytes;
    };
    // (sa(iiay)ss)
    struct ToolTip {
        QString iconName;
        QList<Pixmap> pixmaps;
        QString title;
        QString text;
    };

    static const QString objectPath;  // "/StatusNotifierItem"

    // Exports the item and its menu on `bus`.
    StatusNotifierItem(const QDBusConnection& bus, const QMenu& menu, QObject* parent = nullptr);
    ~StatusNotifierItem() override;

    // Each change is announced to the panel.
    void setPictures(const QList<QImage>& pictures);
    void setToolTip(const QString& toolTip);
    void setLabel(const QString& label);

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString title() const { return QStringLiteral("tavlen"); }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString noName() const { return {}; }
    QList<Pixmap> noPixmap() const { return {}; }
    const QList<Pixmap>& iconPixmap() const { return pixmaps_; }
    ToolTip toolTip() const { return {{}, {}, toolTip_, {}}; }
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const;
    const QString& label() const { return label_; }

public slots:
    Q_SCRIPTABLE void Activate(int x, int y);
    Q_SCRIPTABLE void SecondaryActivate(int x, int y);
    Q_SCRIPTABLE void ContextMenu(int x, int y);
    Q_SCRIPTABLE void Scroll(int delta, const QString& orientation);

signals:
    Q_SCRIPTABLE void NewIcon();
    Q_SCRIPTABLE void NewToolTip();
    Q_SCRIPTABLE void XAyatanaNewLabel(const QString& label, const QString& guide);

    // For the application, not on the bus: a click on the item and a request for its menu,
    // each at the point on the screen that the panel names; (0, 0) where it names none.
    void activated(const QPoint& position);
    void contextMenuRequested(const QPoint& position);

private:
    QDBusConnection bus_;
    DBusMenu menu_;
    QList<Pixmap> pixmaps_;
    QString toolTip_;
    QString label_;
};

}  // namespace tavlen

Q_DECLARE_METATYPE(tavlen::StatusNotifierItem::Pixmap)
Q_DECLARE_METATYPE(tavlen::StatusNotifierItem::ToolTip)
