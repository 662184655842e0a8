/*
 * Builds one chat row from an AgentMessage according to its type. A normal message gets its text,
 * its suggestions and a role label; a tool-call message gets a framed line per call; a tool result
 * gets a ToolResultRow. Tool-call lines are added at most toolCallRowsPerPass per event-loop pass,
 * so a message with many calls does not stall the interface. refresh, called by the holding view,
 * passes the fold state to the content and the suggestion context and free-text answer to the
 * suggestions, skipping the suggestions when those two are unchanged.
 */
#include "ui/agent/MessageRow.h"

#include "ui/Theme.h"
#include "ui/agent/ChatStyle.h"
#include "ui/agent/MessageContentView.h"
#include "ui/agent/SuggestionsView.h"
#include "ui/agent/ToolResultRow.h"
#include "ui/agent/WrappingTextLabel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QVBoxLayout>

#include <algorithm>

namespace tavlen {
namespace {

using MessageType = AgentMessage::MessageType;

// The recorded answer of a choice prompt; the buttons already show it.
bool isChoiceAnswer(const std::optional<std::string>& content) {
    // rfind at position 0 tests only the prefix, so any content that starts with that text counts,
    // and an absent content never does.
    return content && content->rfind("{\"selected\"", 0) == 0;
}

// The frame is drawn by its message row's style sheet and the symbol is drawn once for all
// the rows of a message.
QFrame* toolCallRow(const ToolCall& call, const QPixmap& symbol) {
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("toolCall"));
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    // Top alignment keeps the symbol beside the first line when the tool name wraps.
    row->addWidget(ChatStyle::symbol(symbol, 10), 0, Qt::AlignTop);
    // A server may name its tools at length: the name wraps within the chat.
    auto* text = new WrappingTextLabel;
    text->setFont(Theme::font(Theme::TextStyle::caption));
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, Theme::blue());
    text->setPalette(palette);
    text->setPlainText(QStringLiteral("ツール呼び出し: ") + QString::fromStdString(call.function.name));
    row->addWidget(text, 1);
    return frame;
}

}  // namespace

MessageRow::MessageRow(AgentMessage message, std::size_t index, ChatRowHandler& handler, QWidget* parent)
    : QWidget(parent), message_(std::move(message)), index_(index) {
    switch (message_.messageType) {
        case MessageType::normal:
            buildNormal(handler);
            break;
        case MessageType::toolCall:
            buildToolCalls();
            break;
        case MessageType::toolResult:
            buildToolResult();
            break;
    }
}

// A role other than these three is shown under its raw name.
QString MessageRow::roleLabel(const std::string& role) {
    if (role == "user") return QStringLiteral("あなた");
    if (role == "assistant") return QStringLiteral("AIアシスタント");
    if (role == "tool") return QStringLiteral("ツール実行結果");
    return QString::fromStdString(role);
}

bool MessageRow::hasSuggestions() const { return message_.suggestions && !message_.suggestions->empty(); }

void MessageRow::buildNormal(ChatRowHandler& handler) {
    // A user message sits on the right, with its person symbol after the column; every other role
    // sits on the left.
    const bool isUser = message_.role == "user";
    const Qt::Alignment side = isUser ? Qt::AlignRight : Qt::AlignLeft;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    if (message_.role == "assistant") {
        row->addWidget(ChatStyle::symbol("sparkles", 12, Theme::purple()), 0, Qt::AlignTop);
    }
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    // An absent or empty content gets no text view, so content_ stays null and refresh skips it.
    if (message_.content && !message_.content->empty()) {
        content_ = new MessageContentView(*message_.content, index_, message_.role, handler);
        column->addWidget(content_, 0, side);
    }
    if (hasSuggestions()) {
        suggestions_ = new SuggestionsView(*message_.suggestions, handler);
        column->addWidget(suggestions_);
    }
    // The role label always ends the column, below any text and suggestions.
    column->addWidget(ChatStyle::label(roleLabel(message_.role), Theme::TextStyle::caption2, Theme::secondaryText()), 0,
                      side);
    row->addLayout(column, 1);
    if (isUser) row->addWidget(ChatStyle::symbol("person.circle", 12, Theme::blue()), 0, Qt::AlignTop);
}

void MessageRow::buildToolCalls() {
    // The layout is created before the check below, so even a message without calls has one.
    callStack_ = new QVBoxLayout(this);
    callStack_->setContentsMargins(0, 0, 0, 0);
    callStack_->setSpacing(2);
    // Without tool calls the row stays empty and unstyled; addToolCallRows relies on toolCalls
    // being set.
    if (!message_.toolCalls) return;
    setStyleSheet(QStringLiteral("QFrame#toolCall { background: %1; border-radius: 4px; }")
                      .arg(Theme::css(ChatStyle::faded(Theme::blue(), 0.1))));
    // One pixmap is drawn here and shared by every call line of the message.
    callSymbol_ = ChatStyle::symbolPixmap("wrench.and.screwdriver", 10, Theme::blue());
    addToolCallRows(0);
}

void MessageRow::addToolCallRows(std::size_t from) {
    const auto& calls = *message_.toolCalls;
    // Each pass covers at most toolCallRowsPerPass calls starting at from, and the last pass stops
    // at calls.size().
    const std::size_t to = std::min(calls.size(), from + toolCallRowsPerPass);
    for (std::size_t i = from; i < to; ++i) {
        // A choice prompt shows as its buttons instead.
        if (calls[i].function.name == "present_choices") continue;
        // A skipped prompt call still counts toward the pass, so a pass can add fewer lines than
        // its size.
        callStack_->addWidget(toolCallRow(calls[i], callSymbol_));
    }
    // The queued call runs the next batch in a later event-loop pass; because this row is the
    // context object, destroying the row drops the pending call.
    if (to < calls.size()) QMetaObject::invokeMethod(this, [this, to] { addToolCallRows(to); }, Qt::QueuedConnection);
}

void MessageRow::buildToolResult() {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    // For a recorded choice answer, toolResult_ stays null and the row shows nothing.
    if (isChoiceAnswer(message_.content)) return;
    // A missing content is passed as an empty text.
    toolResult_ = new ToolResultRow(message_.content.value_or(std::string()));
    stack->addWidget(toolResult_);
}

void MessageRow::refresh(bool expanded, const SuggestionContext& suggestions, const QString& customText) {
    // setExpanded ignores texts that have no fold button, so every row can be passed the flag.
    if (content_) content_->setExpanded(expanded);
    // The view refreshes every shown row when anything changes; a prompt with many
    // choices restyles them only when what they show changes.
    if (!suggestions_ ||
        (refreshedWith_ && refreshedWith_->first == suggestions && refreshedWith_->second == customText))
        return;
    // The pair is remembered so that an identical refresh returns early above.
    refreshedWith_.emplace(suggestions, customText);
    suggestions_->refresh(suggestions, customText);
}

}  // namespace tavlen
