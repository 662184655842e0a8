/*
 * Opens the panel's own named bus connection and listens there for any item's label and icon
 * announcements. It also hosts the fake watcher on that connection, which start and stop register
 * and unregister. Reads and clicks go to the first registered item. property fetches all of the
 * item's properties with one GetAll and waits while serving events; label, toolTipTitle and
 * pictures each pick one out and decode it. Pictures arrive as a(iiay) arrays of big-endian ARGB32
 * pixels and become QImages, or null images where the sizes do not fit the bytes.
 */
#include "ui/tray/StatusNotifierPanel.h"

#include "ui/EndToEndTestSupport.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QTest>
#include <QtEndian>

#include <stdexcept>

namespace tavlen::testing {

namespace {
const QString statusNotifierItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString statusNotifierItemPath = QStringLiteral("/StatusNotifierItem");

// a(iiay): pictures of ARGB32 pixels in network byte order.
QList<QImage> picturesFrom(const QDBusArgument& argument) {
    QList<QImage> pictures;
    argument.beginArray();
    while (!argument.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray bytes;
        argument.beginStructure();
        argument >> width >> height >> bytes;
        argument.endStructure();
        // A 22×22 picture needs 22*22*4 = 1936 bytes. Any other length, or a side of zero or less,
        // gives a null image, so the list keeps each picture's position.
        if (width <= 0 || height <= 0 || bytes.size() != qsizetype(width) * height * 4) {
            pictures.append(QImage());
            continue;
        }
        QImage picture(width, height, QImage::Format_ARGB32);
        // Reading through quint32_be turns each network-order pixel into the host-order ARGB value
        // that setPixel takes.
        const auto* pixels = reinterpret_cast<const quint32_be*>(bytes.constData());
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) picture.setPixel(x, y, pixels[y * width + x]);
        }
        pictures.append(picture);
    }
    argument.endArray();
    return pictures;
}
}  // namespace

StatusNotifierPanel::StatusNotifierPanel(const QString& busAddress)
    : connectionName_(QStringLiteral("status-notifier-panel")),
      connection_(QDBusConnection::connectToBus(busAddress, connectionName_)) {
    if (!connection_.isConnected()) throw std::runtime_error("the panel could not connect to the bus");
    // An empty service name matches these signals from any sender at this path and interface.
    connection_.connect(QString(), statusNotifierItemPath, statusNotifierItemInterface,
                        QStringLiteral("XAyatanaNewLabel"), this, SLOT(onNewLabel(QString, QString)));
    connection_.connect(QString(), statusNotifierItemPath, statusNotifierItemInterface, QStringLiteral("NewIcon"), this,
                        SLOT(onNewIcon()));
}

StatusNotifierPanel::~StatusNotifierPanel() {
    // The watcher leaves while the connection is still open.
    watcher_.unregister();
    // The connection was opened under a name, so it is released by that name.
    QDBusConnection::disconnectFromBus(connectionName_);
}

void StatusNotifierPanel::start() {
    if (!watcher_.registerOn(connection_)) throw std::runtime_error("the watcher could not register");
}

void StatusNotifierPanel::stop() { watcher_.unregister(); }

QString StatusNotifierPanel::waitForItem() {
    // qWaitFor serves events, which lets the watcher on this thread answer the item's registration
    // call.
    if (!QTest::qWaitFor([this] { return !watcher_.registeredItems().isEmpty(); }, generous)) return {};
    return watcher_.registeredItems().value(0);
}

void StatusNotifierPanel::click(const QString& method, int x, int y) {
    auto call = QDBusMessage::createMethodCall(watcher_.registeredItems().value(0), statusNotifierItemPath,
                                               statusNotifierItemInterface, method);
    call << x << y;
    // The call is sent without awaiting a reply; the item's reaction is seen through later
    // polling.
    connection_.send(call);
}

QVariant StatusNotifierPanel::property(const QString& name) const {
    // Panels read all properties at once, which leaves out any the item cannot send.
    auto getAll =
        QDBusMessage::createMethodCall(watcher_.registeredItems().value(0), statusNotifierItemPath,
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    getAll << statusNotifierItemInterface;
    // The item may live on this thread: the answer is awaited with the events served.
    const QDBusPendingCall answer = connection_.asyncCall(getAll, generous);
    // On timeout, or on an error reply below, the result is an invalid QVariant.
    if (!QTest::qWaitFor([&] { return answer.isFinished(); }, generous)) return {};
    const QDBusMessage reply = answer.reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    QVariantMap properties;
    // The a{sv} reply arrives as a QDBusArgument and is demarshalled into the map; a name the item
    // did not send gives an invalid QVariant.
    reply.arguments().constFirst().value<QDBusArgument>() >> properties;
    return properties.value(name);
}

QString StatusNotifierPanel::label() const { return property(QStringLiteral("XAyatanaLabel")).toString(); }

QString StatusNotifierPanel::toolTipTitle() const {
    const QVariant toolTip = property(QStringLiteral("ToolTip"));
    // A missing ToolTip is an invalid QVariant, which cannot convert, so the title comes back
    // empty.
    if (!toolTip.canConvert<QDBusArgument>()) return {};
    // (sa(iiay)ss): icon name, pictures, title, text.
    const auto argument = toolTip.value<QDBusArgument>();
    QString iconName;
    QString title;
    QString text;
    argument.beginStructure();
    argument >> iconName;
    // The pictures are read only to step past them to the title, and the result is discarded.
    picturesFrom(argument);
    argument >> title >> text;
    argument.endStructure();
    return title;
}

QList<QImage> StatusNotifierPanel::pictures() const {
    const QVariant pixmaps = property(QStringLiteral("IconPixmap"));
    if (!pixmaps.canConvert<QDBusArgument>()) return {};
    return picturesFrom(pixmaps.value<QDBusArgument>());
}

void StatusNotifierPanel::onNewLabel(const QString& label, const QString&) { labels_.append(label); }

void StatusNotifierPanel::onNewIcon() { ++icons_; }

}  // namespace tavlen::testing
