#pragma once

#include "base/Effect.h"
#include "base/Shared.h"
#include "base/SharedValueSource.h"
#include "clients/openai/AgentError.h"
#include "clients/openai/AgentMessage.h"
#include "clients/openai/AgentResponse.h"
#include "clients/openai/ToolCall.h"
#include "features/agent/PendingChoice.h"
#include "features/agent/TemporalContext.h"
#include "model/AIBackend.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavlen {

// The assistant: a conversation with the chat service (or an external MCP server) that
// runs the tools the model calls, asks the user when the model offers choices, and stops
// after a bounded number of model requests per query.
//
// One query runs at a time. Its effects (the model request, the tool runs, the MCP
// exchange) run under one cancellation identifier: a new query, clearing the
// conversation, and the answer that resumes a choice prompt never meet an answer of an
// older run, because starting over cancels that run and the store drops what it would
// still deliver.
class AIAgentFeature {
public:
    using TemporalContext = tavlen::TemporalContext;
    using PendingChoice = tavlen::PendingChoice;

    // Model requests per query: the first one and at most this many continuations.
    static constexpr int maxLoopCount = 10;
    // One tool run may take this long; then its result is an error text.
    static constexpr std::chrono::seconds toolRunLimit{120};
    // At most this many tool calls of one reply run at the same time.
    static constexpr std::size_t toolRunPool = 4;

    struct State {
        // The context of now and the preferences of the current dependencies.
        State();
        State(TemporalContext temporalContext, const SharedValueSource& source);

        std::vector<AgentMessage> conversationHistory;  // oldest first
        bool isProcessing = false;
        int loopCount = 0;  // continuations of the current query
        TemporalContext temporalContext;
        std::optional<std::string> lastError;
        int pendingToolExecutionCount = 0;  // tool results still awaited, never below zero
        std::optional<PendingChoice> pendingChoice;
        // The text of a query refused before anything was sent (no key), for the input field
        // to take back; none once a query is accepted or the conversation cleared.
        std::optional<std::string> refusedQuery;

        // Read, never written, here: the settings own them.
        Shared<std::string> openAIApiKey;
        Shared<std::string> openaiModel;
        Shared<std::string> openAIBaseURL;
        Shared<AIBackend> aiBackend;
        Shared<std::string> mcpServerCommand;
        Shared<std::string> mcpServerArgs;  // separated by spaces

        bool operator==(const State&) const = default;
    };

    struct SubmitQuery {
        std::string text;
        bool operator==(const SubmitQuery&) const = default;
    };
    struct LLMResponseReceived {
        AgentResponse response;
        bool operator==(const LLMResponseReceived&) const = default;
    };
    struct ExecuteTools {
        std::vector<ToolCall> calls;
        bool operator==(const ExecuteTools&) const = default;
    };
    struct ToolExecutionCompleted {
        std::string toolCallId;
        std::string result;
        bool operator==(const ToolExecutionCompleted&) const = default;
    };
    struct ContinueLoop {
        bool operator==(const ContinueLoop&) const = default;
    };
    struct LoopCompleted {
        bool operator==(const LoopCompleted&) const = default;
    };
    struct LoopGuardTriggered {
        bool operator==(const LoopGuardTriggered&) const = default;
    };
    struct ErrorOccurred {
        AgentError error;
        bool operator==(const ErrorOccurred&) const = default;
    };
    struct ClearHistory {
        bool operator==(const ClearHistory&) const = default;
    };
    struct MCPQuerySubmitted {
        std::string text;
        bool operator==(const MCPQuerySubmitted&) const = default;
    };
    struct MCPResponseReceived {
        std::string text;
        bool operator==(const MCPResponseReceived&) const = default;
    };
    struct MCPError {
        std::string text;
        bool operator==(const MCPError&) const = default;
    };
    struct PresentChoiceUI {
        bool operator==(const PresentChoiceUI&) const = default;
    };
    struct ChoiceSelected {
        std::string id;  // the choice's own id, without the suggestion's "choice:" prefix
        bool operator==(const ChoiceSelected&) const = default;
    };
    struct ChoiceToggled {
        std::string id;
        bool operator==(const ChoiceToggled&) const = default;
    };
    struct ChoiceConfirmed {
        bool operator==(const ChoiceConfirmed&) const = default;
    };
    struct CustomInputSelected {
        bool operator==(const CustomInputSelected&) const = default;
    };
    struct CustomInputTextChanged {
        std::string text;
        bool operator==(const CustomInputTextChanged&) const = default;
    };
    struct CustomInputSubmitted {
        bool operator==(const CustomInputSubmitted&) const = default;
    };
    struct CustomInputCancelled {
        bool operator==(const CustomInputCancelled&) const = default;
    };

    using Action = std::variant<SubmitQuery, LLMResponseReceived, ExecuteTools, ToolExecutionCompleted, ContinueLoop,
                                LoopCompleted, LoopGuardTriggered, ErrorOccurred, ClearHistory, MCPQuerySubmitted,
                                MCPResponseReceived, MCPError, PresentChoiceUI, ChoiceSelected, ChoiceToggled,
                                ChoiceConfirmed, CustomInputSelected, CustomInputTextChanged, CustomInputSubmitted,
                                CustomInputCancelled>;

    // Resolves the chat client, the tool registry, the MCP client, the clock and the
    // calendar while reducing.
    Effect<Action> reduce(State& state, const Action& action);

    // The one rule for what counts as blank around a query or a free-text answer: Unicode
    // white space and line breaks. The view trims with it too, so it never clears an
    // answer that the reducer would refuse.
    static std::string_view trimmed(std::string_view text);

    // The texts the user sees.
    static constexpr std::string_view noKeyError = "OpenAI APIキーが設定されていません。Settingsで設定してください。";
    static constexpr std::string_view loopLimitError = "ループ回数上限に達しました。";
    static constexpr std::string_view loopLimitNotice = "⚠️ 処理が複雑すぎます。より具体的な質問をお願いします。";
    static constexpr std::string_view errorNoticePrefix = "❌ エラーが発生しました: ";
    static constexpr std::string_view mcpErrorPrefix = "MCP Error: ";
    static constexpr std::string_view mcpErrorNoticePrefix = "❌ MCPエラー: ";
    static constexpr std::string_view mcpNoCommandError = "MCP server command is not configured.";
    static constexpr std::string_view toolErrorPrefix = "エラー: ";
    // The result a request gives a call that never ran (cut off, or a prompt left unanswered).
    static constexpr std::string_view notCarriedOutResult = "エラー: このツール呼び出しは実行されませんでした。";
    // The suggestion ids of a choice prompt.
    static constexpr std::string_view choiceSuggestionPrefix = "choice:";
    static constexpr std::string_view confirmSuggestionId = "choice_confirm";

private:
    using Result = Effect<Action>;

    Result on(State&, const SubmitQuery&);
    Result on(State&, const LLMResponseReceived&);
    Result on(State&, const ExecuteTools&);
    Result on(State&, const ToolExecutionCompleted&);
    Result on(State&, const ContinueLoop&);
    Result on(State&, const LoopCompleted&);
    Result on(State&, const LoopGuardTriggered&);
    Result on(State&, const ErrorOccurred&);
    Result on(State&, const ClearHistory&);
    Result on(State&, const MCPQuerySubmitted&);
    Result on(State&, const MCPResponseReceived&);
    Result on(State&, const MCPError&);
    Result on(State&, const PresentChoiceUI&);
    Result on(State&, const ChoiceSelected&);
    Result on(State&, const ChoiceToggled&);
    Result on(State&, const ChoiceConfirmed&);
    Result on(State&, const CustomInputSelected&);
    Result on(State&, const CustomInputTextChanged&);
    Result on(State&, const CustomInputSubmitted&);
    Result on(State&, const CustomInputCancelled&);
};

}  // namespace tavlen
