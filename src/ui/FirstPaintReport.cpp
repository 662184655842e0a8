#include "ui/FirstPaintReport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace tavlen {
namespace {
void report(const char* line) {
    std::fputs(line, stdout);
    std::fflush(stdout);
}
}  // namespace

FirstPaintReport::FirstPaintReport(QWidget& popup, QWidget& tasksTab, std::function<void()> openTasksTab)
    : popup_(popup), tasksTab_(tasksTab), openTasksTab_(std::move(openTasksTab)) {
    // A window covered by opaque children gets no paint of its own: any widget's paint
    // inside it counts.
    QCoreApplication::instance()->installEventFilter(this);
}

FirstPaintReport::~FirstPaintReport() { QCoreApplication::instance()->removeEventFilter(this); }

bool FirstPaintReport::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    // Reported once the whole paint is done: the timer runs after it.
    if (!popupPainted_ && widget->window() == &popup_) {
        popupPainted_ = true;
        QTimer::singleShot(0, this, [this] {
            report("painted popup\n");
            tasksOpened_ = true;
            openTasksTab_();
        });
    } else if (tasksOpened_ && !tasksPainted_ && (widget == &tasksTab_ || tasksTab_.isAncestorOf(widget))) {
        tasksPainted_ = true;
        QTimer::singleShot(0, this, [this] {
            report("painted tasks\n");
            QCoreApplication::instance()->removeEventFilter(this);
        });
    }
    return false;
}

}  // namespace tavlen
