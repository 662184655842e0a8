#include "ui/ThemeFollower.h"

#include <QEvent>
#include <QWidget>

namespace tavlen {

ThemeFollower::ThemeFollower(QWidget& widget, std::function<void()> paint) : QObject(&widget), paint_(std::move(paint)) {
    paint_();
    widget.installEventFilter(this);
}

bool ThemeFollower::eventFilter(QObject* watched, QEvent* event) {
    // A new application palette reaches a widget as its own palette change; the change that
    // painting makes to the widget's own palette must not paint again.
    const auto type = event->type();
    if (!painting_ && (type == QEvent::ApplicationPaletteChange || type == QEvent::PaletteChange)) {
        painting_ = true;
        paint_();
        painting_ = false;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tavlen
