/*
 * Runs the agent chat panel over a store. The constructor builds the header, context rows, message
 * list, error banner and input row once, then subscribes so that each store notification queues a
 * single renderIfChanged. That call compares a selection of the state (history size, shown tail,
 * processing flag, error, pending choice, temporal context) with the last drawn one and skips
 * equal ones. render updates the controls, and renderRows keeps one MessageRow per shown history
 * index, replacing changed ones. User actions go back to the store as Feature actions, while the
 * page size, expanded marks, hidden error, custom answer text and scroll following stay in the
 * view.
 */
#include "ui/agent/AgentView.h"

#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/agent/BoundedTextView.h"
#include "ui/agent/ChatInput.h"
#include "ui/agent/ChatStyle.h"
#include "ui/agent/MessageRow.h"
#include "ui/agent/WrappingTextLabel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tavlen {
namespace {

using Type = AgentMessage::Suggestion::SuggestionType;

// A range of 0 to 0 makes the bar an indeterminate busy indicator; it starts hidden, and render
// shows it only while the store is processing.
QProgressBar* spinner() {
    auto* bar = new QProgressBar;
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(24, 6);
    bar->setAccessibleName(QStringLiteral("Processing"));
    bar->hide();
    return bar;
}

QFrame* divider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

// A strip on the control background, as behind the header and the input row.
QWidget* bar() {
    auto* widget = new QWidget;
    widget->setAutoFillBackground(true);
    // Its own palette, so it is painted again when the theme changes.
    Theme::follow(*widget, [widget] {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, Theme::controlBackground());
        widget->setPalette(palette);
    });
    return widget;
}

// The controls under `root` that Tab can reach, in the order they became its descendants.
std::vector<QWidget*> tabStopsIn(const QWidget& root) {
    std::vector<QWidget*> stops;
    for (auto* widget : root.findChildren<QWidget*>()) {
        if (widget->focusPolicy() & Qt::TabFocus) stops.push_back(widget);
    }
    return stops;
}

// The label of the earlier-messages button, carrying the count of messages before the first shown
// one.
QString hiddenText(std::size_t hidden) {
    return QStringLiteral("以前のメッセージを表示 (") + QString::number(qulonglong(hidden)) + QStringLiteral("件)");
}

}  // namespace

// Only what drawing depends on; renderIfChanged compares the result with drawn_. The shown tail
// starts at firstShown, so widening the page changes the selection even when the history does not.
AgentView::Shown AgentView::select(const Feature::State& state) const {
    const auto& history = state.conversationHistory;
    return {history.size(),
            std::vector<AgentMessage>(history.begin() + std::ptrdiff_t(firstShown(history.size())), history.end()),
            state.isProcessing,
            state.lastError,
            state.pendingChoice,
            state.temporalContext};
}

// With 25 messages and a page count of 20 the first shown index is 5; with 10 messages it is 0,
// and the comparison keeps the subtraction from wrapping below zero.
std::size_t AgentView::firstShown(std::size_t historySize) const {
    return historySize > displayMessageCount_ ? historySize - displayMessageCount_ : 0;
}

// The list takes stretch 1, so it alone grows with the panel's height.
AgentView::AgentView(Store store, QWidget* parent) : QWidget(parent), store_(std::move(store)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addWidget(buildContext());
    layout->addWidget(divider());
    layout->addWidget(buildList(), 1);
    layout->addWidget(divider());
    layout->addWidget(buildErrorBanner());
    layout->addWidget(buildInputRow());

    // observation_ keeps the subscription; a notification only queues a render, it never draws at
    // once.
    observation_ = store_.subscribe([this] { scheduleRender(); });
    // The first drawing: rendered_ is still false, so it does not scroll.
    render();
}

// Several notifications in one turn of the event loop give one queued call, and renderIfChanged
// clears the flag again.
void AgentView::scheduleRender() {
    if (renderScheduled_) return;
    renderScheduled_ = true;
    QMetaObject::invokeMethod(this, [this] { renderIfChanged(); }, Qt::QueuedConnection);
}

void AgentView::renderIfChanged() {
    renderScheduled_ = false;
    // drawn_ is empty before the first render, so that one always draws.
    if (drawn_ && *drawn_ == select(store_.state())) return;
    render();
}

QWidget* AgentView::buildHeader() {
    auto* header = bar();
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 8, 16, 8);
    row->addWidget(ChatStyle::label(QStringLiteral("AI Agent"), Theme::TextStyle::headline));
    row->addStretch();
    reset_ = ChatStyle::symbolButton("trash", QStringLiteral("チャットをリセット"), Theme::secondaryText(), 12);
    // The store reduces at once, so render sees the cleared history with the page count back at
    // pageSize and no expanded marks; the queued render from the notification then finds nothing
    // changed.
    connect(reset_, &QToolButton::clicked, this, [this] {
        store_.send(Feature::ClearHistory{});
        displayMessageCount_ = pageSize;
        expandedMessages_.clear();
        render();
    });
    row->addWidget(reset_);
    headerSpinner_ = spinner();
    row->addWidget(headerSpinner_);
    return header;
}

QWidget* AgentView::buildContext() {
    auto* section = new QWidget;
    auto* stack = new QVBoxLayout(section);
    stack->setContentsMargins(16, 4, 16, 4);
    stack->setSpacing(4);
    contextToggle_ = new QToolButton;
    ChatStyle::styleDisclosure(*contextToggle_);
    contextToggle_->setArrowType(Qt::RightArrow);
    contextToggle_->setText(QStringLiteral("システムコンテキスト"));
    stack->addWidget(contextToggle_, 0, Qt::AlignLeft);

    context_ = new QWidget;
    auto* rows = new QVBoxLayout(context_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    // Adds a name label and an empty value label; the value is written through the reference into
    // the member that render fills.
    const auto contextRow = [&](const QString& name, QLabel*& value) {
        auto* row = new QHBoxLayout;
        row->addWidget(ChatStyle::label(name, Theme::TextStyle::caption, Theme::secondaryText()));
        value = ChatStyle::label(QString(), Theme::TextStyle::caption, Theme::secondaryText());
        row->addWidget(value);
        row->addStretch();
        rows->addLayout(row);
    };
    contextRow(QStringLiteral("現在時刻"), contextDateTime_);
    contextRow(QStringLiteral("今日"), contextDate_);
    contextRow(QStringLiteral("曜日"), contextWeekday_);
    context_->hide();
    stack->addWidget(context_);
    // The arrow and the rows' visibility follow the toggle's checked state; the rows start hidden
    // to match the right arrow.
    connect(contextToggle_, &QToolButton::toggled, this, [this](bool open) {
        contextToggle_->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        context_->setVisible(open);
    });
    return section;
}

QWidget* AgentView::buildList() {
    auto* content = new QWidget;
    listLayout_ = new QVBoxLayout(content);
    listLayout_->setContentsMargins(16, 16, 16, 16);
    listLayout_->setSpacing(12);

    earlier_ = new QPushButton;
    earlier_->setFlat(true);
    earlier_->setFont(Theme::font(Theme::TextStyle::caption));
    earlier_->setFocusPolicy(Qt::StrongFocus);
    earlier_->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 4px; }")
                                .arg(Theme::css(ChatStyle::accent())));
    // Stops following the newest message, so the list does not jump to its end while older rows
    // are inserted above.
    connect(earlier_, &QPushButton::clicked, this, [this] {
        followingNewest_ = false;
        displayMessageCount_ += pageSize;
        render();
    });
    listLayout_->addWidget(earlier_);
    emptyState_ = buildEmptyState();
    listLayout_->addWidget(emptyState_);
    // Rows are inserted from layout index 1, so this stretch stays last and the rows pack at the
    // top.
    listLayout_->addStretch();

    scroll_ = new QScrollArea;
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // An always-shown bar keeps the content width the same whether or not the list outgrows the
    // view.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->setWidget(content);
    scroll_->setAccessibleName(QStringLiteral("Messages"));
    // New rows reach their height over several layout passes (wrapped texts learn their
    // width only once laid out), so the end of the list is followed whenever it moves.
    connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximum) {
        if (followingNewest_) scroll_->verticalScrollBar()->setValue(maximum);
    });
    // The user's own scrolling (wheel, keys, the bar) ends the following.
    connect(scroll_->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { followingNewest_ = false; });
    return scroll_;
}

// The introduction shown only while the history is empty.
QWidget* AgentView::buildEmptyState() {
    auto* intro = new QWidget;
    auto* stack = new QVBoxLayout(intro);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    auto* title = ChatStyle::label(QStringLiteral("AI Agent"), Theme::TextStyle::title3);
    QFont titleFont = title->font();
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    stack->addWidget(title);
    auto* purpose = ChatStyle::label(QStringLiteral("自律型AIエージェントでタスク管理を支援します。"),
                                     Theme::TextStyle::subheadline, Theme::secondaryText());
    purpose->setWordWrap(true);
    stack->addWidget(purpose);
    auto* lines = new QVBoxLayout;
    lines->setContentsMargins(0, 8, 0, 0);
    lines->setSpacing(6);
    for (const char* line : {"• タスクの要約・分析", "• ポモドーロ履歴の確認", "• Obsidianノートの読み取り",
                             "• タスクステータスの更新"}) {
        lines->addWidget(ChatStyle::label(QString::fromUtf8(line), Theme::TextStyle::caption, Theme::secondaryText()));
    }
    stack->addLayout(lines);
    auto* note = ChatStyle::label(QStringLiteral("※ 機能は開発中です"), Theme::TextStyle::caption2, Theme::orange());
    note->setContentsMargins(0, 4, 0, 0);
    stack->addWidget(note);
    return intro;
}

QWidget* AgentView::buildErrorBanner() {
    errorBanner_ = new QFrame;
    // The object name makes the style sheet's background apply to the banner frame alone, not to
    // its children.
    errorBanner_->setObjectName(QStringLiteral("errorBanner"));
    errorBanner_->setStyleSheet(QStringLiteral("QFrame#errorBanner { background: %1; }")
                                    .arg(Theme::css(ChatStyle::faded(Theme::orange(), 0.1))));
    auto* row = new QHBoxLayout(errorBanner_);
    row->setContentsMargins(16, 4, 16, 4);
    row->addWidget(ChatStyle::symbol("exclamationmark.triangle.fill", 14, Theme::orange()), 0, Qt::AlignTop);
    // A few lines at most, the rest scrolled: a service may explain itself at length, and
    // the conversation keeps its room.
    errorText_ = new BoundedTextView(errorLines);
    errorText_->setFont(Theme::font(Theme::TextStyle::caption));
    QPalette palette = errorText_->palette();
    palette.setColor(QPalette::Text, Theme::secondaryText());
    palette.setColor(QPalette::Base, Qt::transparent);
    errorText_->setPalette(palette);
    row->addWidget(errorText_, 1);
    // Out of the way until the next error, the conversation kept.
    errorHide_ = ChatStyle::symbolButton("chevron.down", QStringLiteral("Hide error"), Theme::secondaryText(), 14);
    // Remembers the error's text with the history size at that moment, then redraws; render keeps
    // the banner hidden while both still match.
    connect(errorHide_, &QToolButton::clicked, this, [this] {
        const auto& state = store_.state();
        if (state.lastError) hiddenError_ = HiddenError{*state.lastError, state.conversationHistory.size()};
        render();
    });
    row->addWidget(errorHide_, 0, Qt::AlignTop);
    // The assistant clears its error only with the conversation.
    errorClear_ = ChatStyle::symbolButton("xmark.circle.fill", QStringLiteral("Clear conversation"),
                                          Theme::secondaryText(), 14);
    connect(errorClear_, &QToolButton::clicked, this, [this] { store_.send(Feature::ClearHistory{}); });
    row->addWidget(errorClear_, 0, Qt::AlignTop);
    // Hidden until render finds an error.
    errorBanner_->hide();
    return errorBanner_;
}

QWidget* AgentView::buildInputRow() {
    auto* input = bar();
    auto* row = new QHBoxLayout(input);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(8);
    inputSymbol_ = new QLabel;
    inputSymbol_->setFixedSize(16, 16);
    row->addWidget(inputSymbol_);
    input_ = new QLineEdit;
    input_->setFrame(false);
    input_->setPlaceholderText(QStringLiteral("メッセージを入力..."));
    input_->setAccessibleName(QStringLiteral("メッセージを入力..."));
    // Transparent, so the strip's control background shows through.
    input_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    row->addWidget(input_, 1);
    send_ = ChatStyle::symbolButton("paperplane.fill", QStringLiteral("Send"), ChatStyle::accent());
    row->addWidget(send_);
    inputSpinner_ = spinner();
    row->addWidget(inputSpinner_);
    connect(input_, &QLineEdit::returnPressed, this, [this] { submitInput(); });
    connect(send_, &QToolButton::clicked, this, [this] { submitInput(); });
    // Each edit refreshes the send button's enabled state.
    connect(input_, &QLineEdit::textChanged, this, [this] { refreshInput(); });
    return input;
}

// Ignored when empty or while a query runs; the field is cleared before sending, so the store's
// reduction may fill it again.
void AgentView::submitInput() {
    if (input_->text().isEmpty()) return;
    if (store_.state().isProcessing) return;
    const QString typed = input_->text();
    input_->clear();
    // A new query shows its error, also one that reads like the hidden one.
    hiddenError_.reset();
    // The query is sent trimmed.
    store_.send(Feature::SubmitQuery{ChatInput::trimmed(typed).toStdString()});
    // The store reduces at once: a query refused before anything was sent (no key) gives
    // the typed text back, so that nothing typed is lost.
    if (store_.state().refusedQuery && input_->text().isEmpty()) input_->setText(typed);
}

void AgentView::render() {
    const auto& state = store_.state();
    // drawn_ is set first, so a queued render for this same state is skipped.
    drawn_ = select(state);
    const auto& history = state.conversationHistory;
    reset_->setVisible(!history.empty());
    headerSpinner_->setVisible(state.isProcessing);
    inputSpinner_->setVisible(state.isProcessing);
    contextDateTime_->setText(QString::fromStdString(state.temporalContext.currentDateTime));
    contextDate_->setText(QString::fromStdString(state.temporalContext.currentDate));
    contextWeekday_->setText(QString::fromStdString(state.temporalContext.weekday));
    // Without an error the hidden one is forgotten, so the same text shows again when it comes
    // back later.
    if (!state.lastError) hiddenError_.reset();
    // Hidden at error text "X" with 4 messages, the banner stays hidden while the error is "X" and
    // there are 4 messages; a fifth message or another text shows it again.
    const bool hidden = hiddenError_ && state.lastError == hiddenError_->text &&
                        state.conversationHistory.size() == hiddenError_->historySize;
    errorBanner_->setVisible(state.lastError && !hidden);
    // The text is set only with an error; a hidden banner keeps its old text.
    if (state.lastError) errorText_->setShownText(QString::fromStdString(*state.lastError));
    renderRows(history);
    refreshInput();
}

void AgentView::renderRows(const std::vector<AgentMessage>& history) {
    const std::size_t n = history.size();
    // The marks are history indices: once the history shrinks they would open other messages.
    if (n < shownCount_) expandedMessages_.clear();
    // The messages before the first shown one are hidden.
    const std::size_t first = firstShown(n);
    earlier_->setVisible(first > 0);
    earlier_->setText(hiddenText(first));
    emptyState_->setVisible(n == 0);

    // Drops rows outside the shown range or whose message no longer equals the history entry at
    // its index; the row is hidden and leaves the layout now, while its deletion is deferred.
    for (auto it = rows_.begin(); it != rows_.end();) {
        const std::size_t i = it->first;
        if (i < first || i >= n || !(it->second->message() == history[i])) {
            it->second->deleteLater();
            it->second->hide();
            listLayout_->removeWidget(it->second);
            it = rows_.erase(it);
        } else {
            ++it;
        }
    }
    bool added = false;
    for (std::size_t i = first; i < n; ++i) {
        if (rows_.count(i)) continue;
        auto* row = new MessageRow(history[i], i, *this);
        // After the earlier-messages button and the rows of lower indices.
        const auto position = 1 + std::distance(rows_.begin(), rows_.lower_bound(i));
        listLayout_->insertWidget(int(position), row);
        // At once, not on the layout's next pass: the row is there when the drawing ends.
        row->show();
        rows_.emplace(i, row);
        added = true;
    }
    // Tab order is rebuilt only when rows were added.
    if (added) orderTabStops();
    // Every row kept or new gets the current marks, suggestion context and custom text.
    refreshRows();
    // Not on the first drawing: only a change of the conversation scrolls.
    if (n != shownCount_ && n > 0 && rendered_) scrollToNewest();
    shownCount_ = n;
    rendered_ = true;
}

// Pushes expansion, suggestion state and the custom answer text to each row without rebuilding
// any.
void AgentView::refreshRows() {
    const auto active = activeSuggestionIndex();
    for (auto& [index, row] : rows_) {
        row->refresh(expandedMessages_.count(index) > 0, suggestionContext(index, active), customInputText_);
    }
}

// Qt puts a new widget last in its window's Tab order, so the rows would come after the
// input row; keyboard and screen-reader users meet the conversation before the input.
void AgentView::orderTabStops() {
    // Header, list, each row's stops in index order, then the banner and the input row.
    std::vector<QWidget*> order{reset_, contextToggle_, scroll_, earlier_};
    for (const auto& [index, row] : rows_) {
        const auto stops = tabStopsIn(*row);
        order.insert(order.end(), stops.begin(), stops.end());
    }
    order.insert(order.end(), {errorText_, errorHide_, errorClear_, input_, send_});
    // Links each widget to the next, so Tab walks the vector from first to last.
    for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void AgentView::refreshInput() {
    const bool processing = store_.state().isProcessing;
    inputSymbol_->setPixmap(
        Symbols::pixmap(QStringLiteral("sparkles"), 16, processing ? Theme::secondaryText() : Theme::purple(), 2.0));
    input_->setEnabled(!processing);
    // Enabled under the same conditions submitInput checks: no running query and some text.
    send_->setEnabled(!processing && !input_->text().isEmpty());
}

// Sets following, so later range changes keep the list at its end while new rows reach their
// height.
void AgentView::scrollToNewest() {
    followingNewest_ = true;
    scroll_->verticalScrollBar()->setValue(scroll_->verticalScrollBar()->maximum());
}

// Walks back from the last message to the first shown one; with 10 messages all shown it checks 9,
// then 8, down to 0, and returns the newest with suggestions, or none.
std::optional<std::size_t> AgentView::activeSuggestionIndex() const {
    const auto& history = store_.state().conversationHistory;
    for (std::size_t i = history.size(); i-- > firstShown(history.size());) {
        if (history[i].suggestions && !history[i].suggestions->empty()) return i;
    }
    return std::nullopt;
}

// Every row gets the processing flag and the pending choice; only the row at the active index is
// marked active.
SuggestionContext AgentView::suggestionContext(std::size_t index, std::optional<std::size_t> active) const {
    const auto& state = store_.state();
    SuggestionContext context;
    context.isActive = active == index;
    context.isProcessing = state.isProcessing;
    if (state.pendingChoice) {
        context.hasPendingChoice = true;
        context.selectedIds = state.pendingChoice->selectedIds;
        context.allowCustom = state.pendingChoice->allowCustom;
        context.customPlaceholder = state.pendingChoice->customPlaceholder;
        context.isCustomInputMode = state.pendingChoice->isCustomInputMode;
    }
    return context;
}

QTextEdit* AgentView::errorText() const { return errorText_; }

std::vector<MessageRow*> AgentView::rows() const {
    std::vector<MessageRow*> result;
    for (const auto& [index, row] : rows_) result.push_back(row);
    return result;
}

void AgentView::toggleExpanded(std::size_t index) {
    // The user reads that message: the list stays where it is while it opens or closes.
    followingNewest_ = false;
    // erase returns 0 when the index was not marked, and the index is then inserted, so each call
    // flips the mark.
    if (!expandedMessages_.erase(index)) expandedMessages_.insert(index);
    refreshRows();
}

// single selects one choice, multiple toggles one, and action confirms the pending choice; the id
// passes through choiceId first.
void AgentView::suggestionTapped(const AgentMessage::Suggestion& suggestion) {
    const std::string id = SuggestionContext::choiceId(suggestion.id);
    switch (suggestion.type) {
        case Type::single: store_.send(Feature::ChoiceSelected{id}); break;
        case Type::multiple: store_.send(Feature::ChoiceToggled{id}); break;
        case Type::action: store_.send(Feature::ChoiceConfirmed{}); break;
    }
}

void AgentView::customAnswerOpened() { store_.send(Feature::CustomInputSelected{}); }

// The typed answer stays in the view until it is submitted; rows are refreshed so the shown text
// follows it.
void AgentView::customAnswerEdited(const QString& text) {
    customInputText_ = text;
    refreshRows();
}

// Blank answers are ignored; the text goes to the store before the submit action, so the submit
// finds it.
void AgentView::customAnswerSubmitted() {
    if (ChatInput::isBlank(customInputText_)) return;
    store_.send(Feature::CustomInputTextChanged{customInputText_.toStdString()});
    store_.send(Feature::CustomInputSubmitted{});
    customInputText_.clear();
    refreshRows();
}

// The local text is cleared before the store hears of the cancel, and rows are refreshed to drop
// it.
void AgentView::customAnswerCancelled() {
    customInputText_.clear();
    store_.send(Feature::CustomInputCancelled{});
    refreshRows();
}

}  // namespace tavlen
