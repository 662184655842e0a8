#pragma once

#include <QWidget>

class QTabWidget;

namespace tavlen {

// The window that hangs from the tray icon: 400x600, frameless, hidden when it loses
// focus. Where no tray exists it is an ordinary window.
class PopupWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 400;
    static constexpr int height = 600;

    explicit PopupWindow(bool asPopup, QWidget* parent = nullptr);

    void setContent(QWidget* content);
    bool isPopup() const { return asPopup_; }
    // Shows the window below (or above) `anchor`, kept on the screen that holds it.
    void showNear(const QRect& anchor);

private:
    bool asPopup_;
};

}  // namespace tavlen
