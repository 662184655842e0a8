/*
 * Shows a message text in a MessageTextBlock and, when MessageTextFold judges the text long for
 * its role, a fold button below it. The button only asks the handler to toggle this history index.
 * The holding view then calls setExpanded, which swaps the shown text between its folded and whole
 * forms and relabels the button.
 */
#include "ui/agent/MessageContentView.h"

#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/agent/ChatRowHandler.h"
#include "ui/agent/ChatStyle.h"
#include "ui/agent/MessageTextBlock.h"
#include "ui/agent/MessageTextFold.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace tavlen {

MessageContentView::MessageContentView(std::string content, std::size_t index, const std::string& role,
                                       ChatRowHandler& handler, QWidget* parent)
    : QWidget(parent), content_(std::move(content)), isLong_(MessageTextFold::isLong(content_, role)) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    block_ = new MessageTextBlock(QString::fromStdString(content_),
                                  QString::fromStdString(MessageTextFold::shownText(content_, isLong_)));
    stack->addWidget(block_);
    // A short text gets no button, so fold_ stays null and setExpanded does nothing for it.
    if (!isLong_) return;
    fold_ = new QToolButton;
    fold_->setAutoRaise(true);
    fold_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    fold_->setFont(Theme::font(Theme::TextStyle::caption2));
    fold_->setFocusPolicy(Qt::StrongFocus);
    QPalette palette = fold_->palette();
    palette.setColor(QPalette::ButtonText, ChatStyle::accent());
    fold_->setPalette(palette);
    // The handler is captured by reference, so it must outlive this view.
    connect(fold_, &QToolButton::clicked, this, [&handler, index] { handler.toggleExpanded(index); });
    stack->addWidget(fold_, 0, Qt::AlignLeft);
    expanded_ = true;  // so that the first call draws the folded state
    setExpanded(false);
}

void MessageContentView::setExpanded(bool expanded) {
    // Returning when nothing changes keeps repeated refreshes from resetting the text block.
    if (!isLong_ || expanded == expanded_) return;
    expanded_ = expanded;
    // shownText takes whether to fold, so it gets the negation of expanded.
    block_->setShownText(QString::fromStdString(MessageTextFold::shownText(content_, !expanded)));
    fold_->setText(expanded ? QStringLiteral("折り畳む") : QStringLiteral("全文を表示"));
    fold_->setIcon(QIcon(Symbols::pixmap(expanded ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"), 10,
                                         ChatStyle::accent(), 2.0)));
}

}  // namespace tavlen
