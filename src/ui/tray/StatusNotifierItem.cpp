/*
 * Exports a tray item and its DBusMenu on a D-Bus connection and turns images into the item's
 * pixmap format. The constructor registers the marshalling types, DBusMenu's included, before it
 * exports the item at objectPath and the menu at the path that the Menu property names. The
 * destructor unexports both. Each setter stores its value and emits the signal that tells the
 * panel to read the item again.
 */
#include "ui/tray/StatusNotifierItem.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QPoint>
#include <QtEndian>

namespace tavlen {

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierItem::Pixmap& pixmap) {
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.bytes;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierItem::Pixmap& pixmap) {
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.bytes;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierItem::ToolTip& toolTip) {
    argument.beginStructure();
    argument << toolTip.iconName << toolTip.pixmaps << toolTip.title << toolTip.text;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierItem::ToolTip& toolTip) {
    argument.beginStructure();
    argument >> toolTip.iconName >> toolTip.pixmaps >> toolTip.title >> toolTip.text;
    argument.endStructure();
    return argument;
}

namespace {
const QString statusNotifierMenuPath = QStringLiteral("/MenuBar");

// Each pixel is written as a big-endian 32-bit ARGB value. An opaque pixel 0xFF112233 becomes the
// bytes FF 11 22 33.
StatusNotifierItem::Pixmap pixmapOf(const QImage& picture) {
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    StatusNotifierItem::Pixmap pixmap{argb.width(), argb.height(), {}};
    // The size is widened to qsizetype before multiplying, so a 100×100 picture needs 40000 bytes.
    pixmap.bytes.resize(qsizetype(argb.width()) * argb.height() * 4);
    auto* out = reinterpret_cast<quint32_be*>(pixmap.bytes.data());
    for (int y = 0; y < argb.height(); ++y) {
        // Rows are read one at a time through constScanLine, following the image's own row layout.
        const auto* line = reinterpret_cast<const quint32*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) *out++ = line[x];
    }
    return pixmap;
}

void registerStatusNotifierTypes() {
    qDBusRegisterMetaType<StatusNotifierItem::Pixmap>();
    qDBusRegisterMetaType<QList<StatusNotifierItem::Pixmap>>();
    qDBusRegisterMetaType<StatusNotifierItem::ToolTip>();
    DBusMenu::registerTypes();
}
}  // namespace

const QString StatusNotifierItem::objectPath = QStringLiteral("/StatusNotifierItem");

StatusNotifierItem::StatusNotifierItem(const QDBusConnection& bus, const QMenu& menu, QObject* parent)
    : QObject(parent), bus_(bus), menu_(menu) {
    // The types must be known before the objects are exported, because their properties and
    // arguments use them.
    registerStatusNotifierTypes();
    // Only scriptable members go on the bus, so the activated and contextMenuRequested signals
    // stay local.
    bus_.registerObject(objectPath, this, QDBusConnection::ExportScriptableContents);
    // The menu's slots are not marked scriptable, so all of its slots and properties are exported.
    bus_.registerObject(statusNotifierMenuPath, &menu_,
                        QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties);
}

StatusNotifierItem::~StatusNotifierItem() {
    bus_.unregisterObject(statusNotifierMenuPath);
    bus_.unregisterObject(objectPath);
}

void StatusNotifierItem::setPictures(const QList<QImage>& pictures) {
    pixmaps_.clear();
    // A NewIcon signal is emitted on every call, even when the pictures are the same.
    for (const auto& picture : pictures) pixmaps_.append(pixmapOf(picture));
    emit NewIcon();
}

void StatusNotifierItem::setToolTip(const QString& toolTip) {
    // An unchanged tooltip is not announced again.
    if (toolTip == toolTip_) return;
    toolTip_ = toolTip;
    emit NewToolTip();
}

void StatusNotifierItem::setLabel(const QString& label) {
    if (label == label_) return;
    label_ = label;
    // The label is sent with an empty guide.
    emit XAyatanaNewLabel(label_, QString());
}

QDBusObjectPath StatusNotifierItem::menu() const { return QDBusObjectPath(statusNotifierMenuPath); }

void StatusNotifierItem::Activate(int x, int y) { emit activated(QPoint(x, y)); }

// Secondary clicks and scrolling are accepted but ignored.
void StatusNotifierItem::SecondaryActivate(int, int) {}

void StatusNotifierItem::ContextMenu(int x, int y) { emit contextMenuRequested(QPoint(x, y)); }

void StatusNotifierItem::Scroll(int, const QString&) {}

}  // namespace tavlen
