// The least a tray application of Qt Widgets does: a tray icon and a window of the popup's
// size whose label a one-second timer updates. Without a tray the window is shown at
// once, as tavlen shows its popup. With TAVLEN_BENCH_REPORT_PAINTS set it prints
// "painted popup" at the window's first paint, as tavlen does: the baseline of
// bench/TaskListScaleBench.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {

class Window : public QWidget {
protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::Paint && reportPaint_) {
            reportPaint_ = false;
            // Once the whole paint is done, as tavlen reports it.
            QTimer::singleShot(0, [] {
                std::fputs("painted popup\n", stdout);
                std::fflush(stdout);
            });
        }
        return QWidget::event(event);
    }

private:
    bool reportPaint_ = qEnvironmentVariableIsSet("TAVLEN_BENCH_REPORT_PAINTS");
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    Window window;
    window.setFixedSize(400, 600);
    auto* label = new QLabel(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(label);

    QPixmap icon(22, 22);
    icon.fill(Qt::white);
    QSystemTrayIcon tray{QIcon(icon)};
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        label->setText(QTime::currentTime().toString());
        tray.setToolTip(label->text());
    });
    timer.start(1000);
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        tray.show();
    } else {
        window.show();
    }
    return QApplication::exec();
}
