#include "ui/agent/SuggestionsView.h"

#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/agent/ChatRowHandler.h"
#include "ui/agent/ChatStyle.h"
#include "ui/agent/CustomAnswerRow.h"
#include "ui/agent/WrappingButton.h"

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace tavlen {
namespace {

using Type = AgentMessage::Suggestion::SuggestionType;

constexpr int narrowestCell = 80;
constexpr int cellSpacing = 8;
constexpr int buttonCornerRadius = 14;
constexpr char confirmLook[] = "confirm";

// Every cell of the grid is drawn by this one sheet, set once on the grid: a sheet per
// button costs more than the button. The confirm button's look is its "confirm" property,
// as it is filled while enabled buttons wait for the assistant.
QString gridStyle(bool active) {
    // The focus colours a border that is always there, so that a button takes the same room
    // with the focus as without: the grid measures its rows without it.
    return QStringLiteral(
               "QPushButton { background: %1; color: %2; border: 2px solid transparent; border-radius: %3px;"
               " padding: 4px 10px; }"
               "QPushButton:checked { background: %4; }"
               "QPushButton[confirm=\"ready\"] { background: %5; color: %6; }"
               "QPushButton[confirm=\"waiting\"] { background: %7; }"
               "QPushButton:focus { border: 2px solid %5; }")
        .arg(Theme::css(ChatStyle::faded(Theme::secondaryText(), 0.2)),
             Theme::css(active ? Theme::primaryText() : Theme::secondaryText()))
        .arg(buttonCornerRadius)
        .arg(Theme::css(ChatStyle::faded(ChatStyle::accent(), 0.15)), Theme::css(ChatStyle::accent()),
             Theme::css(active ? QColor(Qt::white) : Theme::secondaryText()),
             Theme::css(ChatStyle::faded(Theme::secondaryText(), 0.3)));
}

// A sheet draws square corners on a button lower than twice its radius, as a cell without
// an icon would be ("決定"), so a cell is never lower than that.
void keepCornersRound(QPushButton& button) { button.setMinimumHeight(2 * buttonCornerRadius); }

}  // namespace

SuggestionsView::SuggestionsView(std::vector<AgentMessage::Suggestion> suggestions, ChatRowHandler& handler,
                                 QWidget* parent)
    : QWidget(parent), suggestions_(std::move(suggestions)), handler_(handler), buttons_(suggestions_.size()) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 4, 0, 0);
    stack->setSpacing(8);

    grid_ = new QWidget(this);
    grid_->setFont(Theme::font(Theme::TextStyle::caption));
    grid_->setStyleSheet(gridStyle(context_.isActive));
    grid_->installEventFilter(this);
    tickBox_.addPixmap(Symbols::pixmap(QStringLiteral("square"), 12, Theme::secondaryText(), 2.0), QIcon::Normal,
                       QIcon::Off);
    tickBox_.addPixmap(Symbols::pixmap(QStringLiteral("checkmark.square.fill"), 12, ChatStyle::accent(), 2.0),
                       QIcon::Normal, QIcon::On);
    const QFontMetrics metrics(grid_->font());
    labelWidths_.reserve(suggestions_.size());
    for (const auto& suggestion : suggestions_) {
        labelWidths_.push_back(metrics.horizontalAdvance(QString::fromStdString(suggestion.label)));
        widestLabel_ = std::max(widestLabel_, labelWidths_.back());
    }
    // The ends first and in order, so that Tab meets them as they stand, before "その他".
    if (!suggestions_.empty()) {
        build(0);
        if (suggestions_.size() > 1) build(suggestions_.size() - 1);
    }
    other_ = new QPushButton(QStringLiteral("その他"), grid_);
    other_->setFont(grid_->font());
    other_->setIcon(QIcon(Symbols::pixmap(QStringLiteral("pencil"), 12, Theme::primaryText(), 2.0)));
    other_->setFocusPolicy(Qt::StrongFocus);
    keepCornersRound(*other_);
    other_->hide();
    connect(other_, &QPushButton::clicked, this, [this] { handler_.customAnswerOpened(); });
    stack->addWidget(grid_);

    customRow_ = new CustomAnswerRow(handler_);
    customRow_->hide();
    stack->addWidget(customRow_);
    arrangeGrid();
}

QPushButton* SuggestionsView::button(std::size_t index) {
    if (!buttons_.at(index)) {
        build(index);
        buttons_[index]->setGeometry(cellRect(index));
        buttons_[index]->show();
    }
    return buttons_[index];
}

WrappingButton* SuggestionsView::build(std::size_t index) {
    const auto& suggestion = suggestions_[index];
    auto* button = new WrappingButton(QString::fromStdString(suggestion.label), grid_);
    // Set, not inherited: a style sheet above the chat gives its buttons the application's
    // font when they are polished, and the grid measures the labels in this one.
    button->setFont(grid_->font());
    button->setFocusPolicy(Qt::StrongFocus);
    keepCornersRound(*button);
    button->setCheckable(suggestion.type == Type::multiple);
    if (button->isCheckable()) {
        button->setIcon(tickBox_);
        // A screen reader's toggle ticks the box without a click.
        connect(button, &QPushButton::toggled, this, [this, index] {
            if (refreshing_) return;
            // The tick follows the assistant's state, not the toggle.
            showState(index);
            handler_.suggestionTapped(suggestions_[index]);
        });
    } else {
        connect(button, &QPushButton::clicked, this, [this, index] { handler_.suggestionTapped(suggestions_[index]); });
    }
    // Tab follows the suggestions, whenever a button is built.
    const auto before = std::find_if(buttons_.rbegin() + long(buttons_.size() - index), buttons_.rend(),
                                     [](WrappingButton* built) { return built != nullptr; });
    if (before != buttons_.rend()) setTabOrder(*before, button);
    buttons_[index] = button;
    showState(index);
    return button;
}

void SuggestionsView::refresh(const SuggestionContext& context, const QString& customText) {
    const bool activeChanged = context.isActive != context_.isActive;
    context_ = context;
    const bool freeText = context.hasPendingChoice && context.isCustomInputMode;
    grid_->setVisible(!freeText);
    customRow_->setVisible(freeText);
    if (freeText) {
        customRow_->refresh(QString::fromStdString(context.customPlaceholder), customText, !context.isProcessing);
    }
    if (activeChanged) grid_->setStyleSheet(gridStyle(context.isActive));
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i]) showState(i);
    }
    other_->setEnabled(!context.isProcessing);
    if (other_->isHidden() == context.offersCustomAnswer()) arrangeGrid();
    updateGeometry();
}

void SuggestionsView::showState(std::size_t index) {
    const QScopedValueRollback refreshing(refreshing_, true);
    const auto& suggestion = suggestions_[index];
    WrappingButton& button = *buttons_[index];
    button.setEnabled(context_.isEnabled(suggestion));
    if (button.isCheckable()) button.setChecked(context_.isChoiceSelected(suggestion.id));
    if (suggestion.type != Type::action) return;
    const char* look = context_.isActionDisabled(suggestion) ? "waiting" : "ready";
    if (button.property(confirmLook).toString() == QLatin1String(look)) return;
    button.setProperty(confirmLook, QLatin1String(look));
    button.style()->unpolish(&button);
    button.style()->polish(&button);
}

void SuggestionsView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrangeGrid();
}

bool SuggestionsView::eventFilter(QObject* watched, QEvent* event) {
    // A part of the grid came to the screen: its buttons, and those a screen away, are built
    // in the next pass, so that a scroll finds them there.
    if (watched == grid_ && event->type() == QEvent::Paint) buildNearScreenLater();
    return QWidget::eventFilter(watched, event);
}

bool SuggestionsView::focusNextPrevChild(bool next) {
    // The button that Tab moves to is built first: the next enabled one in that direction,
    // counting "その他" as the cell after the last.
    QWidget* focused = QApplication::focusWidget();
    const auto at = std::find(buttons_.begin(), buttons_.end(), focused);
    if (at != buttons_.end() || (focused == other_ && !next)) {
        auto index = std::size_t(at - buttons_.begin());
        while (next ? index + 1 < buttons_.size() : index > 0) {
            index = next ? index + 1 : index - 1;
            if (button(index)->isEnabled()) break;
        }
    }
    // The list around the grid brings the focused button into view.
    return QWidget::focusNextPrevChild(next);
}

QRect SuggestionsView::cellRect(std::size_t cell) const {
    const auto row = cell / std::size_t(columns_);
    const int column = int(cell % std::size_t(columns_));
    return QRect(column * (cellWidth_ + cellSpacing), rowTops_[row], cellWidth_,
                 rowTops_[row + 1] - rowTops_[row] - cellSpacing);
}

std::size_t SuggestionsView::rowAt(int y) const {
    const auto after = std::upper_bound(rowTops_.begin(), rowTops_.end(), y);
    return after == rowTops_.begin() ? 0 : std::size_t(after - rowTops_.begin() - 1);
}

void SuggestionsView::arrangeGrid() {
    const bool offersOther = context_.offersCustomAnswer();
    const std::size_t cells = suggestions_.size() + (offersOther ? 1 : 0);
    // The built ends tell what a button adds to its label and how high a cell of one line is.
    QSize chrome;
    int oneLineHeight = std::max(2 * buttonCornerRadius, other_->sizeHint().height());
    for (std::size_t end : {std::size_t{0}, buttons_.size() - 1}) {
        if (end >= buttons_.size()) continue;
        chrome = chrome.expandedTo(buttons_[end]->chrome());
        oneLineHeight = std::max(oneLineHeight, buttons_[end]->sizeHint().height());
    }
    // The cells take the widest label, but never more than the grid's width.
    const int narrowest = std::max(narrowestCell, other_->sizeHint().width());
    const int available = std::max(width(), narrowest);
    const int widest = std::min(available, std::max(narrowest, chrome.width() + widestLabel_));
    columns_ = std::max(1, std::min(int(cells), (available + cellSpacing) / (widest + cellSpacing)));
    cellWidth_ = std::max(widest, (available - (columns_ - 1) * cellSpacing) / columns_);
    measureRows(cells, chrome, oneLineHeight);
    grid_->setMinimumWidth(narrowest);
    grid_->setFixedHeight(std::max(0, rowTops_.back() - cellSpacing));
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i]) buttons_[i]->setGeometry(cellRect(i));
    }
    if (offersOther) other_->setGeometry(cellRect(suggestions_.size()));
    other_->setVisible(offersOther);
    buildNearScreenLater();
}

void SuggestionsView::measureRows(std::size_t cells, QSize chrome, int oneLineHeight) {
    const auto columns = std::size_t(columns_);
    const int textWidth = cellWidth_ - chrome.width();
    rowTops_.assign(1, 0);
    for (std::size_t first = 0; first < cells; first += columns) {
        int height = oneLineHeight;
        for (std::size_t i = first; i < std::min(first + columns, suggestions_.size()); ++i) {
            // Only a label about as wide as the cell is laid out; a pixel to spare keeps
            // rounding on the side of measuring.
            if (labelWidths_[i] < textWidth - 1) continue;
            const QString label = QString::fromStdString(suggestions_[i].label);
            height = std::max(height, chrome.height() + WrappingButton::textHeight(label, grid_->font(), textWidth));
        }
        rowTops_.push_back(rowTops_.back() + height + cellSpacing);
    }
}

void SuggestionsView::buildNearScreenLater() {
    if (buildQueued_) return;
    buildQueued_ = true;
    QMetaObject::invokeMethod(this, [this] { buildNearScreen(); }, Qt::QueuedConnection);
}

void SuggestionsView::buildNearScreen() {
    buildQueued_ = false;
    const QRect seen = grid_->visibleRegion().boundingRect();
    if (seen.isEmpty()) return;
    const std::size_t from = rowAt(seen.top() - seen.height()) * std::size_t(columns_);
    const std::size_t to = std::min(buttons_.size(), (rowAt(seen.bottom() + seen.height()) + 1) * std::size_t(columns_));
    for (std::size_t i = from; i < to; ++i) button(i);
}

}  // namespace tavlen
