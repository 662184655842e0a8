#pragma once

#include "model/AppTheme.h"

#include <QColor>
#include <QFont>
#include <QPalette>

#include <functional>

class QApplication;
class QPushButton;
class QWidget;

namespace tavlen {

// The application's look: the Fusion style with our own dark and light palettes, the
// system colours and text styles the views name, and the looks of their buttons.
class Theme {
public:
    static QPalette darkPalette();
    static QPalette lightPalette();
    static void applyDark(QApplication& app);
    // The Fusion style with the theme's palette on the running application; `system`
    // follows the desktop's colour scheme as Qt reports it, else light, and keeps
    // following it while it stays applied.
    static void apply(AppTheme theme);
    static QPalette palette(AppTheme theme);

    enum class DesktopScheme { unknown, light, dark };
    // The desktop's scheme: as Qt last reported it; before any report, what Qt says at the
    // start (before Qt 6.5, which has no scheme to ask for: whether the desktop's palette
    // was dark before ours replaced it).
    static DesktopScheme desktopScheme();
    // Takes a scheme Qt reports (on Qt 6.5 and later, each colorSchemeChanged) and
    // repaints the application when "System" is applied.
    static void desktopSchemeChanged(DesktopScheme scheme);

    static QColor blue();
    static QColor green();
    static QColor orange();
    static QColor red();
    static QColor purple();
    static QColor yellow();
    // Of the palette applied at the call: a colour kept beyond it goes stale when the theme
    // changes (see follow).
    static QColor primaryText();
    static QColor secondaryText();
    static QColor windowBackground();
    // Behind text editors, cards and progress tracks.
    static QColor controlBackground();
    static QColor selectedControl();
    static bool isDark(const QPalette& palette);

    // Runs `paint` now and again after each change of the application's palette, for as long
    // as `widget` lives: for colours a widget keeps (its own palette, drawn symbols) rather
    // than reading them from the palette when it paints.
    static void follow(QWidget& widget, std::function<void()> paint);

    enum class TextStyle { title, title2, title3, headline, subheadline, body, caption, caption2 };
    // Sized against the application's font, so that the styles keep their order on any desktop.
    static QFont font(TextStyle style, bool monospaced = false);

    enum class ButtonStyle { bordered, borderedProminent };
    enum class ControlSize { small, large };
    // A prominent button is filled with `tint` (the accent without one) and has white
    // text; a bordered one has the palette's button fill and text in `tint`, or in the
    // palette's button text.
    static void styleButton(QPushButton& button, ButtonStyle style, ControlSize size, const QColor& tint = QColor());

    // "#rrggbb" or "rgba(r, g, b, a)" for style sheets.
    static QString css(const QColor& color);
};

}  // namespace tavlen
