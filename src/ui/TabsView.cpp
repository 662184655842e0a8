#include "ui/TabsView.h"

#include <QVBoxLayout>

namespace tavlen {

TabsView::TabsView(QWidget* parent) : QTabWidget(parent) {
    setDocumentMode(true);
    for (const char* title : {"Timer", "Tasks", "History", "AI", "Settings"}) {
        addTab(new QWidget, QString::fromUtf8(title));
    }
}

void TabsView::setView(Tab tab, QWidget* view) {
    const QString title = tabText(tab);
    QWidget* old = widget(tab);
    removeTab(tab);
    insertTab(tab, view, title);
    delete old;
}

}  // namespace tavlen
