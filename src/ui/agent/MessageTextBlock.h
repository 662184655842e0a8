#pragma once

#include "ui/agent/WrappingTextLabel.h"

#include <QString>

class QAction;

namespace tavlen {

// One message text on a rounded card, as plain text: nothing in it is a link or runs
// anything. Its context menu (also from the keyboard, as it takes focus) copies the whole
// text, also when the card shows it folded.
class MessageTextBlock : public WrappingTextLabel {
public:
    MessageTextBlock(const QString& wholeText, const QString& shownText, QWidget* parent = nullptr);

    void setShownText(const QString& shownText) { setPlainText(shownText); }
    QAction* copyAction() const { return copy_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString whole_;
    QAction* copy_ = nullptr;
};

}  // namespace tavlen
