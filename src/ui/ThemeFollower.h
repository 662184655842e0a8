#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace tavlen {

// Repaints what a widget keeps of the theme after each change of the application's palette;
// a child of the widget, so it ends with it. Made through Theme::follow.
class ThemeFollower : public QObject {
public:
    ThemeFollower(QWidget& widget, std::function<void()> paint);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> paint_;
    bool painting_ = false;
};

}  // namespace tavlen
