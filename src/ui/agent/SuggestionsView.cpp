#include "ui/agent/SuggestionsView.h"

#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/agent/ChatRowHandler.h"
#include "ui/agent/ChatStyle.h"
#include "ui/agent/CustomAnswerRow.h"

#include <QGridLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <algorithm>

namespace tavlen {
namespace {

using Type = AgentMessage::Suggestion::SuggestionType;

constexpr int narrowestCell = 80;
constexpr int cellSpacing = 8;
constexpr int cornerRadius = 14;

// Every cell of the grid is drawn by this one rule. A style sheet draws square corners on
// a button lower than twice its radius, as a cell without an icon would be ("決定"), so a
// cell is never lower than that.
void styleCell(QPushButton& button, const QColor& background, const QColor& text) {
    button.setMinimumHeight(2 * cornerRadius);
    button.setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: %3px;"
                                        " padding: 6px 12px; }"
                                        "QPushButton:focus { border: 2px solid %4; }")
                             .arg(Theme::css(background), Theme::css(text))
                             .arg(cornerRadius)
                             .arg(Theme::css(ChatStyle::accent())));
}

}  // namespace

SuggestionsView::SuggestionsView(std::vector<AgentMessage::Suggestion> suggestions, ChatRowHandler& handler,
                                 QWidget* parent)
    : QWidget(parent), suggestions_(std::move(suggestions)), handler_(handler) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 4, 0, 0);
    stack->setSpacing(8);

    grid_ = new QWidget;
    gridLayout_ = new QGridLayout(grid_);
    gridLayout_->setContentsMargins(0, 0, 0, 0);
    gridLayout_->setSpacing(cellSpacing);
    // Children of the grid from the start, in order and before "その他", so that Tab meets
    // them as they stand.
    for (const auto& suggestion : suggestions_) {
        auto* button = new QPushButton(QString::fromStdString(suggestion.label), grid_);
        button->setFont(Theme::font(Theme::TextStyle::caption));
        button->setFocusPolicy(Qt::StrongFocus);
        button->setCheckable(suggestion.type == Type::multiple);
        if (button->isCheckable()) {
            // A screen reader's toggle ticks the box without a click.
            connect(button, &QPushButton::toggled, this, [this, button, suggestion] {
                if (refreshing_) return;
                // The tick follows the assistant's state, not the toggle.
                {
                    const QScopedValueRollback refreshing(refreshing_, true);
                    button->setChecked(context_.isChoiceSelected(suggestion.id));
                }
                handler_.suggestionTapped(suggestion);
            });
        } else {
            connect(button, &QPushButton::clicked, this, [this, suggestion] { handler_.suggestionTapped(suggestion); });
        }
        buttons_.push_back(button);
    }
    other_ = new QPushButton(QStringLiteral("その他"), grid_);
    other_->setFont(Theme::font(Theme::TextStyle::caption));
    other_->setIcon(QIcon(Symbols::pixmap(QStringLiteral("pencil"), 12, Theme::primaryText(), 2.0)));
    other_->setFocusPolicy(Qt::StrongFocus);
    styleCell(*other_, ChatStyle::faded(Theme::secondaryText(), 0.2), Theme::primaryText());
    connect(other_, &QPushButton::clicked, this, [this] { handler_.customAnswerOpened(); });
    stack->addWidget(grid_);

    customRow_ = new CustomAnswerRow(handler_);
    customRow_->hide();
    stack->addWidget(customRow_);
    arrangeGrid();
}

void SuggestionsView::refresh(const SuggestionContext& context, const QString& customText) {
    const QScopedValueRollback refreshing(refreshing_, true);
    context_ = context;
    const bool freeText = context.hasPendingChoice && context.isCustomInputMode;
    grid_->setVisible(!freeText);
    customRow_->setVisible(freeText);
    if (freeText) {
        customRow_->refresh(QString::fromStdString(context.customPlaceholder), customText, !context.isProcessing);
    }
    for (std::size_t i = 0; i < suggestions_.size(); ++i) {
        styleButton(*buttons_[i], suggestions_[i]);
    }
    other_->setEnabled(!context.isProcessing);
    const bool otherWasShown = gridLayout_->indexOf(other_) >= 0;
    if (otherWasShown != context.offersCustomAnswer()) arrangeGrid();
    updateGeometry();
}

void SuggestionsView::styleButton(QPushButton& button, const AgentMessage::Suggestion& suggestion) {
    const bool selected = context_.isChoiceSelected(suggestion.id);
    const bool actionDisabled = context_.isActionDisabled(suggestion);
    button.setEnabled(context_.isEnabled(suggestion));
    if (button.isCheckable()) {
        button.setChecked(selected);
        button.setIcon(QIcon(selected ? Symbols::pixmap(QStringLiteral("checkmark.square.fill"), 12, ChatStyle::accent(), 2.0)
                                      : Symbols::pixmap(QStringLiteral("square"), 12, Theme::secondaryText(), 2.0)));
    }
    QColor text = Theme::primaryText();
    if (!context_.isActive) {
        text = Theme::secondaryText();
    } else if (suggestion.type == Type::action && !actionDisabled) {
        text = Qt::white;
    }
    QColor background = ChatStyle::faded(Theme::secondaryText(), 0.2);
    if (suggestion.type == Type::multiple && selected) background = ChatStyle::faded(ChatStyle::accent(), 0.15);
    if (suggestion.type == Type::action) {
        background = actionDisabled ? ChatStyle::faded(Theme::secondaryText(), 0.3) : ChatStyle::accent();
    }
    styleCell(button, background, text);
}

void SuggestionsView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrangeGrid();
}

void SuggestionsView::arrangeGrid() {
    std::vector<QPushButton*> cells = buttons_;
    if (context_.offersCustomAnswer()) cells.push_back(other_);
    int widest = narrowestCell;
    for (auto* cell : cells) widest = std::max(widest, cell->sizeHint().width());
    const int available = std::max(width(), widest);
    const int columns = std::max(1, std::min(int(cells.size()), (available + cellSpacing) / (widest + cellSpacing)));
    const bool sameCells = gridLayout_->count() == int(cells.size());
    if (columns == columns_ && sameCells) return;
    columns_ = columns;
    while (gridLayout_->count() > 0) delete gridLayout_->takeAt(0);
    other_->setVisible(context_.offersCustomAnswer());
    for (int i = 0; i < int(cells.size()); ++i) {
        gridLayout_->addWidget(cells[i], i / columns, i % columns);
    }
    for (int c = 0; c < columns; ++c) gridLayout_->setColumnStretch(c, 1);
    for (int c = columns; c < gridLayout_->columnCount(); ++c) gridLayout_->setColumnStretch(c, 0);
}

}  // namespace tavlen
