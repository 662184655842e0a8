/*
 * Builds a tinted frame holding a disclosure button and a hidden caption label with the tool's
 * output. Toggling the button shows or hides the label.
 */
#include "ui/agent/ToolResultRow.h"

#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/agent/ChatStyle.h"
#include "ui/agent/MessageTextFold.h"
#include "ui/agent/WrappingTextLabel.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace tavlen {
namespace {
constexpr int shownLines = 50;
constexpr int shownHeight = 150;
}  // namespace

ToolResultRow::ToolResultRow(const std::string& content, QWidget* parent) : QFrame(parent) {
    // The ID selector colours only this frame, so the button and label inside it do not take its
    // background.
    setObjectName(QStringLiteral("toolResult"));
    setStyleSheet(QStringLiteral("QFrame#toolResult { background: %1; border-radius: 4px; }")
                      .arg(Theme::css(ChatStyle::faded(Theme::green(), 0.05))));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(4, 4, 4, 4);
    stack->setSpacing(4);

    // The button is created without a parent, and `addWidget` makes it a child of this frame.
    disclosure_ = new QToolButton;
    ChatStyle::styleDisclosure(*disclosure_);
    disclosure_->setText(QStringLiteral("ツール実行完了"));
    disclosure_->setFont(Theme::font(Theme::TextStyle::caption));
    disclosure_->setIcon(QIcon(Symbols::pixmap(QStringLiteral("checkmark.circle.fill"), 12, Theme::green(), 2.0)));
    // Greying the `ButtonText` colour affects only the button's caption, not its green icon.
    QPalette palette = disclosure_->palette();
    palette.setColor(QPalette::ButtonText, Theme::secondaryText());
    disclosure_->setPalette(palette);
    stack->addWidget(disclosure_, 0, Qt::AlignLeft);

    text_ = new WrappingTextLabel;
    text_->setFont(Theme::font(Theme::TextStyle::caption));
    QPalette textPalette = text_->palette();
    textPalette.setColor(QPalette::WindowText, Theme::secondaryText());
    text_->setPalette(textPalette);
    // Both limits hold at once: 50 lines of a small font can still be cut at 150 points.
    text_->setMaximumLines(shownLines);
    text_->setMaximumHeight(shownHeight);
    // The output is passed unfolded, so only the 10,000-grapheme layout limit applies, and a
    // longer result ends in "...".
    text_->setPlainText(QString::fromStdString(MessageTextFold::shownText(content, false)));
    text_->hide();
    stack->addWidget(text_);
    // The label starts hidden, so the result is folded until the button is toggled on.
    connect(disclosure_, &QToolButton::toggled, text_, &QWidget::setVisible);
}

}  // namespace tavlen
