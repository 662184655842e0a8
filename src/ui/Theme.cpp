/*
 * Keeps the application's look in one place: two fixed palettes, a system choice that picks
 * between them from the desktop's colour scheme, and helpers for fonts, colours and button style
 * sheets that read the palette in force. apply() records the theme, makes sure Fusion is the
 * style, sets the palette and sets every widget's style sheet again so its palette() references
 * resolve anew. Scheme changes are stored and re-apply the system theme only while that theme is
 * the applied one.
 */
#include "ui/Theme.h"

#include "ui/ThemeFollower.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleHints>

#include <optional>

namespace tavlen {

// Starts from a default QPalette; one accent colour serves as both Highlight and Link, and the
// secondary colour as placeholder and disabled text.
QPalette Theme::darkPalette() {
    QPalette p;
    const QColor window(0x1E, 0x1E, 0x1E);
    const QColor base(0x26, 0x26, 0x26);
    const QColor text(0xEC, 0xEC, 0xEC);
    const QColor secondary(0x98, 0x98, 0x9D);
    const QColor accent(0x0A, 0x84, 0xFF);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(0x2C, 0x2C, 0x2E));
    p.setColor(QPalette::ToolTipBase, QColor(0x2C, 0x2C, 0x2E));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, secondary);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x3A, 0x3A, 0x3C));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, accent);
    // Every role is set, so that nothing is left over from the palette applied before.
    p.setColor(QPalette::Light, QColor(0x63, 0x63, 0x66));
    p.setColor(QPalette::Midlight, QColor(0x44, 0x44, 0x46));
    p.setColor(QPalette::Mid, QColor(0x48, 0x48, 0x4A));
    p.setColor(QPalette::Dark, QColor(0x14, 0x14, 0x14));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::LinkVisited, QColor(0xBF, 0x5A, 0xF2));
    // These come after the two-argument setColor calls, which write all colour groups, so only
    // these three roles differ when disabled.
    p.setColor(QPalette::Disabled, QPalette::Text, secondary);
    p.setColor(QPalette::Disabled, QPalette::WindowText, secondary);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, secondary);
    return p;
}

// Sets the same twenty roles and three disabled ones as darkPalette, so switching between the two
// carries nothing over.
QPalette Theme::lightPalette() {
    QPalette p;
    const QColor text(0x1D, 0x1D, 0x1F);
    p.setColor(QPalette::Window, QColor(0xF5, 0xF5, 0xF7));
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(0xEF, 0xEF, 0xF2));
    p.setColor(QPalette::ToolTipBase, Qt::white);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x8E, 0x8E, 0x93));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0xE5, 0xE5, 0xEA));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, QColor(0x00, 0x7A, 0xFF));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x00, 0x7A, 0xFF));
    p.setColor(QPalette::LinkVisited, QColor(0xAF, 0x52, 0xDE));
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, Qt::white);
    p.setColor(QPalette::Midlight, QColor(0xDA, 0xDA, 0xDF));
    p.setColor(QPalette::Mid, QColor(0xC7, 0xC7, 0xCC));
    p.setColor(QPalette::Dark, QColor(0x8E, 0x8E, 0x93));
    p.setColor(QPalette::Shadow, QColor(0x3A, 0x3A, 0x3C));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x8E, 0x8E, 0x93));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x8E, 0x8E, 0x93));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x8E, 0x8E, 0x93));
    return p;
}

namespace {
// Whether the desktop's own palette is dark: read once, before any of ours replaces it.
bool desktopIsDark() {
    // Lightness runs from 0 to 255, and below 128 counts as dark. The static keeps the first
    // reading, so callers ask before setting any palette.
    static const bool dark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    return dark;
}

// Main thread only, as the palette they decide.
std::optional<Theme::DesktopScheme> reportedScheme;
// The theme last given to apply(). Because it starts as dark, a scheme change that comes before
// any apply() re-applies nothing.
AppTheme appliedTheme = AppTheme::dark;

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
Theme::DesktopScheme schemeOf(Qt::ColorScheme scheme) {
    switch (scheme) {
        case Qt::ColorScheme::Light: return Theme::DesktopScheme::light;
        case Qt::ColorScheme::Dark: return Theme::DesktopScheme::dark;
        default: return Theme::DesktopScheme::unknown;
    }
}
#endif

// Once per application: the scheme's changes reach desktopSchemeChanged on the main thread.
void followDesktopScheme() {
    // The flag keeps repeated apply() calls from connecting again. Below Qt 6.5 nothing connects,
    // so desktopScheme() keeps using the starting palette.
    static bool following = false;
    if (following) return;
    following = true;
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    QObject::connect(QGuiApplication::styleHints(), &QStyleHints::colorSchemeChanged, qApp,
                     [](Qt::ColorScheme scheme) { Theme::desktopSchemeChanged(schemeOf(scheme)); });
#endif
}
}  // namespace

// Unlike apply(), this records no theme and follows no scheme changes; the lightness reading comes
// first so it sees the desktop's palette.
void Theme::applyDark(QApplication& app) {
    desktopIsDark();
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setPalette(darkPalette());
}

Theme::DesktopScheme Theme::desktopScheme() {
    // A scheme reported by the change signal wins; before any arrives, newer Qt asks the style
    // hints and older Qt uses the starting lightness.
    if (reportedScheme) return *reportedScheme;
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    return schemeOf(QGuiApplication::styleHints()->colorScheme());
#else
    return desktopIsDark() ? DesktopScheme::dark : DesktopScheme::light;
#endif
}

// The scheme is stored even while another theme is applied, so a later apply(system) uses it.
void Theme::desktopSchemeChanged(DesktopScheme scheme) {
    reportedScheme = scheme;
    if (appliedTheme == AppTheme::system) apply(AppTheme::system);
}

QPalette Theme::palette(AppTheme theme) {
    switch (theme) {
        case AppTheme::light: return lightPalette();
        case AppTheme::dark: return darkPalette();
        case AppTheme::system: break;
    }
    // Only a dark desktop gets the dark palette: light and unknown both give the light one.
    return desktopScheme() == DesktopScheme::dark ? darkPalette() : lightPalette();
}

void Theme::apply(AppTheme theme) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // With only a QCoreApplication or QGuiApplication there are no widget palettes to set, and
    // nothing is recorded.
    if (!app) return;
    desktopIsDark();
    followDesktopScheme();
    // Recorded before the early return below, so switching between system and the explicit theme
    // it resolves to still changes how scheme changes are handled.
    appliedTheme = theme;
    // Names compare without case; Fusion is created only when another style is in use, so a
    // repeated apply() keeps the current style object.
    if (app->style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0) {
        app->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }
    const QPalette wanted = palette(theme);
    // With the same palette, for example system resolving to the dark palette already set, nothing
    // is set and no style sheet is refreshed.
    if (QApplication::palette() == wanted) return;
    QApplication::setPalette(wanted);
    // Style sheets resolve their palette colours when a widget is polished, and that
    // holds for every widget below them: set again, they take the new palette.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (!widget->styleSheet().isEmpty()) widget->setStyleSheet(widget->styleSheet());
    }
}

QColor Theme::blue() { return {0x0A, 0x84, 0xFF}; }
QColor Theme::green() { return {0x30, 0xD1, 0x58}; }
QColor Theme::orange() { return {0xFF, 0x9F, 0x0A}; }
QColor Theme::red() { return {0xFF, 0x45, 0x3A}; }
QColor Theme::purple() { return {0xBF, 0x5A, 0xF2}; }
QColor Theme::yellow() { return {0xFF, 0xD6, 0x0A}; }
// The theme's colours are those of the palette applied now.
QColor Theme::primaryText() { return QApplication::palette().color(QPalette::Text); }
QColor Theme::secondaryText() { return QApplication::palette().color(QPalette::PlaceholderText); }
QColor Theme::windowBackground() { return QApplication::palette().color(QPalette::Window); }
QColor Theme::controlBackground() { return QApplication::palette().color(QPalette::AlternateBase); }
QColor Theme::selectedControl() {
    return isDark(QApplication::palette()) ? QColor(0x3F, 0x63, 0x8B) : QColor(0xB4, 0xD5, 0xFE);
}

bool Theme::isDark(const QPalette& palette) { return palette.color(QPalette::Window).lightness() < 128; }

void Theme::follow(QWidget& widget, std::function<void()> paint) { new ThemeFollower(widget, std::move(paint)); }

QFont Theme::font(TextStyle style, bool monospaced) {
    // A monospaced font takes the system fixed font but is sized from the application font, so
    // both kinds scale alike.
    QFont font = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QApplication::font();
    const QFont base = QApplication::font();
    qreal factor = 1.0;
    bool bold = false;
    switch (style) {
        case TextStyle::title:
            factor = 2.0;
            break;
        case TextStyle::title2:
            factor = 1.55;
            break;
        case TextStyle::title3:
            factor = 1.3;
            break;
        case TextStyle::headline:
            factor = 1.1;
            bold = true;
            break;
        case TextStyle::subheadline:
            factor = 0.95;
            break;
        case TextStyle::body:
            factor = 1.0;
            break;
        case TextStyle::caption:
            factor = 0.85;
            break;
        case TextStyle::caption2:
            factor = 0.8;
            break;
    }
    // From a 10 pt font, title gives 20 pt and caption 8.5 pt. A font set in pixels reports -1
    // points, so its pixels are scaled, with a floor of 8: 9 px with caption2 gives 7.2, which
    // rounds to 7 and is raised to 8.
    if (base.pointSizeF() > 0) {
        font.setPointSizeF(base.pointSizeF() * factor);
    } else {
        font.setPixelSize(qMax(8, qRound(base.pixelSize() * factor)));
    }
    // Bold is set either way, so a bold application font turns regular for every style but
    // headline.
    font.setBold(bold);
    return font;
}

QString Theme::css(const QColor& color) {
    // Opaque colours become #rrggbb; others carry their 0–255 alpha as an integer, for example
    // blue at alpha 128 gives rgba(10, 132, 255, 128).
    if (color.alpha() == 255) return color.name();
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

void Theme::styleButton(QPushButton& button, ButtonStyle style, ControlSize size, const QColor& tint) {
    const bool large = size == ControlSize::large;
    const QString padding = large ? QStringLiteral("7px 22px") : QStringLiteral("3px 10px");
    const int radius = large ? 7 : 5;
    // A bordered button takes its fill from the palette when it is polished, so that the
    // style sheet set again by apply() follows the theme.
    QString fill = QStringLiteral("palette(button)");
    QString hover = QStringLiteral("palette(midlight)");
    QString pressed = QStringLiteral("palette(mid)");
    QString text = tint.isValid() ? css(tint) : QStringLiteral("palette(button-text)");
    // Prominent buttons get fixed colours with no palette() reference, so a theme change leaves
    // them as they are, and their text is white whatever the tint.
    if (style == ButtonStyle::borderedProminent) {
        const QColor prominent = tint.isValid() ? tint : blue();
        fill = css(prominent);
        hover = css(prominent.lighter(115));
        pressed = css(prominent.darker(125));
        text = css(Qt::white);
    }
    button.setFont(font(large ? TextStyle::body : TextStyle::subheadline));
    button.setCursor(Qt::PointingHandCursor);
    // Each arg call fills the lowest remaining markers: fill and text take %1 and %2, radius takes
    // %3, then padding, hover and pressed take %4 to %6.
    button.setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border: none;"
                                        " border-radius: %3px; padding: %4; }"
                                        "QPushButton:hover { background-color: %5; }"
                                        "QPushButton:pressed { background-color: %6; }")
                             .arg(fill, text)
                             .arg(radius)
                             .arg(padding, hover, pressed));
}

}  // namespace tavlen
