#pragma once

#include "clients/openai/AgentMessage.h"
#include "ui/agent/SuggestionContext.h"

#include <QPixmap>
#include <QWidget>

#include <cstddef>
#include <optional>
#include <utility>

class QLabel;
class QVBoxLayout;

namespace tavlen {

class ChatRowHandler;
class MessageContentView;
class SuggestionsView;
class ToolResultRow;

// One message of the conversation, drawn by its type: a chat bubble with its role, the
// compact rows of the tools it calls, or a tool's folded result. Built once per message
// and history index; `update` follows what changes around it.
class MessageRow : public QWidget {
public:
    // A reply may call a thousand tools: their rows are built this many per pass of the
    // event loop, so that the popup keeps answering meanwhile.
    static constexpr std::size_t toolCallRowsPerPass = 50;

    MessageRow(AgentMessage message, std::size_t index, ChatRowHandler& handler, QWidget* parent = nullptr);

    void refresh(bool expanded, const SuggestionContext& suggestions, const QString& customText);

    const AgentMessage& message() const { return message_; }
    bool hasSuggestions() const;
    // The label under a chat bubble: "あなた", "AIアシスタント", "ツール実行結果" or the role itself.
    static QString roleLabel(const std::string& role);

    MessageContentView* content() const { return content_; }
    SuggestionsView* suggestions() const { return suggestions_; }
    ToolResultRow* toolResult() const { return toolResult_; }

private:
    void buildNormal(ChatRowHandler& handler);
    void buildToolCalls();
    void addToolCallRows(std::size_t from);
    void buildToolResult();

    AgentMessage message_;
    std::size_t index_;
    MessageContentView* content_ = nullptr;
    SuggestionsView* suggestions_ = nullptr;
    ToolResultRow* toolResult_ = nullptr;
    QVBoxLayout* callStack_ = nullptr;
    QPixmap callSymbol_;
    std::optional<std::pair<SuggestionContext, QString>> refreshedWith_;
};

}  // namespace tavlen
