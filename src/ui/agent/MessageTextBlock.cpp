/*
 * Draws one message text on a rounded card filled with the control background, with a highlight
 * ring while it has focus, over the wrapped text that the base label paints. Its one action copies
 * the whole text, whatever part the card shows.
 */
#include "ui/agent/MessageTextBlock.h"

#include "ui/Theme.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

namespace tavlen {
namespace {
constexpr int inset = 8;
constexpr qreal cornerRadius = 8;
}  // namespace

MessageTextBlock::MessageTextBlock(const QString& wholeText, const QString& shownText, QWidget* parent)
    : WrappingTextLabel(parent), whole_(wholeText) {
    setFont(Theme::font(Theme::TextStyle::body));
    setContentsMargins(inset, inset, inset, inset);
    setFocusPolicy(Qt::StrongFocus);
    setPlainText(shownText);
    // The action copies `whole_`, not the shown text, so a card cut to 200 characters still copies
    // everything.
    copy_ = new QAction(QStringLiteral("コピー"), this);
    connect(copy_, &QAction::triggered, this, [this] {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(whole_);
    });
    addAction(copy_);
    // With this policy the widget's own actions make up its context menu, and its strong focus
    // lets the keyboard open that menu too.
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void MessageTextBlock::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        painter.fillPath(card, Theme::controlBackground());
        if (hasFocus()) {
            painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
            // Insetting by half of the 1.5 pen keeps the whole stroke inside the widget.
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), cornerRadius, cornerRadius);
        }
    }
    WrappingTextLabel::paintEvent(event);
}

}  // namespace tavlen
