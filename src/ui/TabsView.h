#pragma once

#include <QTabWidget>

namespace tavlen {

// The popup's tabs, in their fixed order, each labelled with a text and a symbol; each
// tab holds its feature's view. It opens on its first tab and remembers the chosen one.
class TabsView : public QTabWidget {
    Q_OBJECT
public:
    enum Tab { timer, tasks, history, ai, settings };
    explicit TabsView(QWidget* parent = nullptr);
    // Puts `view` into `tab`, replacing what it showed.
    void setView(Tab tab, QWidget* view);

protected:
    void changeEvent(QEvent* event) override;

private:
    void drawSymbols();
};

}  // namespace tavlen
