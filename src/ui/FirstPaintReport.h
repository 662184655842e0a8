#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace tavlen {

// Tells a measuring program when the application first shows something: prints
// "painted popup" on standard output once the popup's first paint is done, then opens
// the Tasks tab and prints "painted tasks" once that tab has been painted. Only set up
// when the environment asks for it.
class FirstPaintReport : public QObject {
public:
    FirstPaintReport(QWidget& popup, QWidget& tasksTab, std::function<void()> openTasksTab);
    ~FirstPaintReport() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& popup_;
    QWidget& tasksTab_;
    std::function<void()> openTasksTab_;
    bool popupPainted_ = false;
    bool tasksOpened_ = false;
    bool tasksPainted_ = false;
};

}  // namespace tavlen
