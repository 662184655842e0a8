#include "ui/TabsView.h"

#include "ui/Symbols.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTabBar>

namespace tavlen {

namespace {
const struct {
    const char* title;
    const char* symbol;
} tabs[] = {{"Timer", "timer"},
            {"Tasks", "list.bullet"},
            {"History", "calendar"},
            {"AI", "sparkles"},
            {"Settings", "gearshape"}};
}  // namespace

TabsView::TabsView(QWidget* parent) : QTabWidget(parent) {
    setDocumentMode(true);
    setIconSize(QSize(14, 14));
    for (const auto& tab : tabs) addTab(new QWidget, QString::fromUtf8(tab.title));
    drawSymbols();
    // At their natural widths, so that each symbol stays beside its text.
    tabBar()->setExpanding(false);
    tabBar()->setDrawBase(false);
    // The chosen tab in the theme's text colour, the others dimmed.
    setStyleSheet(
        QStringLiteral("QTabWidget::tab-bar { alignment: center; }"
                       "QTabBar::tab { background: transparent; border: none; padding: 7px 6px;"
                       " color: #98989D; border-bottom: 2px solid transparent; }"
                       "QTabBar::tab:selected { color: palette(window-text);"
                       " border-bottom: 2px solid palette(window-text); }"
                       "QTabBar::tab:hover:!selected { color: palette(text); }"
                       "QTabWidget::pane { border: none; border-top: 1px solid palette(mid); }"));
}

void TabsView::drawSymbols() {
    // In the theme's text colour, so that they show on a light theme as on a dark one.
    const QColor color = QGuiApplication::palette().color(QPalette::WindowText);
    for (int i = 0; i < count(); ++i) {
        setTabIcon(i, QIcon(Symbols::pixmap(QString::fromUtf8(tabs[i].symbol), 14, color, 2.0)));
    }
}

void TabsView::changeEvent(QEvent* event) {
    QTabWidget::changeEvent(event);
    if (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange) drawSymbols();
}

void TabsView::setView(Tab tab, QWidget* view) {
    const QString title = tabText(tab);
    const QIcon icon = tabIcon(tab);
    QWidget* old = widget(tab);
    const bool wasCurrent = currentIndex() == tab;
    removeTab(tab);
    insertTab(tab, view, icon, title);
    if (wasCurrent) setCurrentIndex(tab);
    delete old;
}

}  // namespace tavlen
