#pragma once

#include <QElapsedTimer>
#include <QWidget>

namespace tavlen {

// The window that hangs from the tray icon: 400x600, frameless, closed when it loses
// activation (a click outside it). While no tray shows the icon it is an ordinary window.
//
// It is a tool window rather than a Qt::Popup: assistive technology leaves popup
// windows out of the application's windows, so a screen reader would see none of it.
class PopupWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 400;
    static constexpr int height = 600;

    explicit PopupWindow(bool asPopup, QWidget* parent = nullptr);

    void setContent(QWidget* content);
    bool isPopup() const { return asPopup_; }
    // Makes the window hang from the tray icon or be an ordinary one; a change hides it.
    void setPopup(bool asPopup);
    // Shows the window below (or above) `anchor`, kept on the screen that holds it.
    void showNear(const QRect& anchor);
    // Hides the window on request, unlike a close by a click outside it.
    void dismiss();
    // True right after a click outside closed the window: when that click was on the tray
    // icon, its activation must not open the window again.
    bool closedByOutsideClickJustNow() const;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Keyboard users start at the first control, whichever had the focus when it closed.
    void focusFirstControl();

    bool asPopup_;
    bool dismissing_ = false;
    QElapsedTimer closedOutside_;
};

}  // namespace tavlen
