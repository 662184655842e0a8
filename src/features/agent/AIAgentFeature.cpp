/*
 * Reduces the assistant's actions into state changes and effects. On the chat backend, a query
 * appends the user turn and requests a model reply. A reply with tool calls turns any
 * present_choices call into a pending prompt and runs the other calls in the background. Each tool
 * result counts down until the loop continues or the prompt is shown, and continuations are
 * counted and stopped past maxLoopCount. The MCP backend sends the whole history to an external
 * server in one exchange, and every background effect shares one cancel id, so a new query or a
 * clear drops the older run.
 */
#include "features/agent/AIAgentFeature.h"

#include "base/Dependencies.h"
#include "base/StandardDependencies.h"
#include "base/UnicodeText.h"
#include "clients/mcp/MCPClient.h"
#include "clients/openai/OpenAIClient.h"
#include "features/agent/AgentRequest.h"
#include "features/agent/ChoiceResult.h"
#include "features/agent/ToolCallRunner.h"
#include "features/settings/SettingsFeature.h"
#include "model/PreferenceKeys.h"
#include "tools/ToolRegistry.h"

#include <algorithm>
#include <exception>

namespace tavlen {
namespace {

using AgentAction = AIAgentFeature::Action;
using AgentEffect = Effect<AgentAction>;
using F = AIAgentFeature;

// Every effect of the running query: starting over cancels them all.
enum class CancelID { query };

// The tool name the model uses to offer choices; calls to it are never run through the registry
// but become a pending prompt.
constexpr std::string_view presentChoicesTool = "present_choices";

// Must be called only inside a catch handler: the bare throw rethrows the exception being handled
// so its message can be read whatever its type, and outside a handler it would call
// std::terminate.
std::string describeCurrentFailure() {
    try {
        throw;
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "unknown error";
    }
}

AgentMessage userMessage(std::string text) { return AgentMessage{.role = "user", .content = std::move(text)}; }

AgentMessage assistantMessage(std::string text) {
    return AgentMessage{.role = "assistant", .content = std::move(text)};
}

// The call id lets the request builder place each result directly behind the call it answers.
AgentMessage toolMessage(std::string callId, std::string result) {
    return AgentMessage{.role = "tool",
                        .content = std::move(result),
                        .toolCallId = std::move(callId),
                        .messageType = AgentMessage::MessageType::toolResult};
}

// The prompt as a message with one button per choice, and a confirm button for a multiple choice.
AgentMessage promptMessage(const PendingChoice& choice) {
    using Type = AgentMessage::Suggestion::SuggestionType;
    const bool multiple = choice.selectionType == PendingChoice::SelectionType::multiple;
    std::vector<AgentMessage::Suggestion> suggestions;
    for (const auto& option : choice.choices) {
        // Each suggestion id is the prefix plus the option id; for example, option "a" becomes
        // "choice:a".
        suggestions.push_back({std::string(F::choiceSuggestionPrefix) + option.id, option.label,
                               multiple ? Type::multiple : Type::single});
    }
    // Only a multiple choice gets the confirm button, labelled with the action label; a single
    // choice answers on the first tap.
    if (multiple) suggestions.push_back({std::string(F::confirmSuggestionId), choice.actionLabel, Type::action});
    return AgentMessage{.role = "assistant", .content = choice.question, .suggestions = std::move(suggestions)};
}

// What was under way ends: no choice waits and no tool result is awaited any more. The
// run's effects are cancelled by the caller.
void retireRun(F::State& state) {
    state.pendingChoice.reset();
    // Zeroing the count keeps a new run from waiting on tool results of the old one.
    state.pendingToolExecutionCount = 0;
}

AgentEffect requestModelResponse(const F::State& state) {
    // History, date context and preference values are copied into the closure when the effect is
    // built, so later state changes do not reach this request.
    return AgentEffect::run([client = dependency<OpenAIClient>(), registry = dependency<ToolRegistry>(),
                             history = state.conversationHistory, context = state.temporalContext,
                             apiKey = state.openAIApiKey.get(), model = state.openaiModel.get(),
                             baseURL = state.openAIBaseURL.get()](const Send<AgentAction>& send) {
               try {
                   // The request is rebuilt from the whole history each time; calls without an
                   // answer get the not-carried-out result, so every call is followed by a tool
                   // message.
                   const auto messages = AgentRequest::messages(context, history, F::notCarriedOutResult);
                   const auto tools = AgentRequest::tools(registry.availableTools());
                   send(F::LLMResponseReceived{
                       client.processAgentQuery(messages, tools, apiKey, model, baseURL, send.stopToken())});
               } catch (const AgentError& error) {
                   send(F::ErrorOccurred{error});
               } catch (...) {
                   send(F::ErrorOccurred{AgentError(describeCurrentFailure())});
               }
           })
        .cancellable(CancelID::query);
}

AgentEffect runToolCalls(std::vector<ToolCall> calls) {
    return AgentEffect::run([registry = dependency<ToolRegistry>(), clock = dependency<ClockKey>(),
                             calls = std::move(calls)](const Send<AgentAction>& send) {
               // At most toolRunPool calls run at once, each bounded by toolRunLimit on the clock;
               // each result is sent as soon as it is ready.
               ToolCallRunner::run(
                   calls,
                   [&](const ToolCall& call, std::stop_token stop) {
                       return registry.execute(call.function.name, call.function.arguments, std::move(stop));
                   },
                   [&](std::size_t index, std::string result) {
                       // The index maps the result back to its call, whose id the tool message
                       // carries.
                       send(F::ToolExecutionCompleted{calls[index].id, std::move(result)});
                   },
                   *clock, {F::toolRunPool, F::toolRunLimit}, send.stopToken());
           })
        .cancellable(CancelID::query);
}

std::vector<MCPMessage> mcpMessages(const std::vector<AgentMessage>& history) {
    std::vector<MCPMessage> messages;
    messages.reserve(history.size());
    // A message without content, such as an assistant turn holding only tool calls, is sent as
    // empty text; every role passes through, tool included.
    for (const auto& message : history) messages.push_back({message.role, message.content.value_or("")});
    return messages;
}

AgentEffect runMCPQuery(const F::State& state) {
    return AgentEffect::run([mcp = dependency<MCPClient>(), command = state.mcpServerCommand.get(),
                             arguments = SettingsFeature::serverArguments(state.mcpServerArgs.get()),
                             messages = mcpMessages(state.conversationHistory)](const Send<AgentAction>& send) {
               // The open connection serves while it runs what the settings name; an empty
               // command names nothing, so whatever is open serves.
               const bool connected = mcp.isConnected();
               // With no command and nothing open, the query cannot be served, so it ends at once
               // with an MCP error.
               if (command.empty() && !connected) {
                   send(F::MCPError{std::string(F::mcpNoCommandError)});
                   return;
               }
               // Reconnects only when a command is set and the connection is missing or serves
               // another command or other arguments; otherwise the open connection is reused.
               if (!command.empty() && (!connected || !mcp.isServing(command, arguments))) {
                   try {
                       mcp.connect(command, arguments, send.stopToken());
                   } catch (...) {
                       send(F::MCPError{describeCurrentFailure()});
                       return;
                   }
               }
               try {
                   send(F::MCPResponseReceived{mcp.sendMessage(messages, send.stopToken())});
               } catch (...) {
                   send(F::MCPError{describeCurrentFailure()});
               }
           })
        .cancellable(CancelID::query);
}

// Starting over: whatever the previous run would still deliver is dropped.
AgentEffect startingOver(AgentEffect effect) {
    // The cancel comes first because both effects share one id: in the other order, the new effect
    // would be cancelled too.
    return AgentEffect::concatenate(AgentEffect::cancel(CancelID::query), std::move(effect));
}

// A new query, on either backend, starts from a fresh run: today's date, no error or
// refused query left, the loop count at zero, and the text as the user's turn.
void beginQuery(F::State& state, const std::string& text) {
    // Retiring first drops any unanswered prompt; its call then reaches the model with the
    // not-carried-out result filled in by the request builder.
    retireRun(state);
    // The system prompt of every request in this run is built from this context.
    state.temporalContext = TemporalContext::current();
    state.isProcessing = true;
    state.lastError.reset();
    state.refusedQuery.reset();
    state.loopCount = 0;
    state.conversationHistory.push_back(userMessage(text));
}

}  // namespace

// Resolves the shared value source from the dependencies, so it must run where those are
// registered.
AIAgentFeature::State::State() : State(TemporalContext::current(), dependency<SharedValueSource>()) {}

AIAgentFeature::State::State(TemporalContext context, const SharedValueSource& source)
    : temporalContext(std::move(context)),
      openAIApiKey(source.preference(PreferenceKeys::openAIApiKey)),
      openaiModel(source.preference(PreferenceKeys::openaiModel)),
      openAIBaseURL(source.preference(PreferenceKeys::openAIBaseURL)),
      aiBackend(source.preference(PreferenceKeys::aiBackend)),
      mcpServerCommand(source.preference(PreferenceKeys::mcpServerCommand)),
      mcpServerArgs(source.preference(PreferenceKeys::mcpServerArgs)) {}

std::string_view AIAgentFeature::trimmed(std::string_view text) {
    return UnicodeText::trimmed(text, UnicodeText::Blanks::spacesAndNewlines);
}

// Each Action alternative goes to its own overload of on; an alternative without an overload fails
// to compile.
AgentEffect AIAgentFeature::reduce(State& state, const AgentAction& action) {
    return std::visit([&](const auto& payload) { return on(state, payload); }, action);
}

AgentEffect AIAgentFeature::on(State& state, const SubmitQuery& action) {
    // Only an exactly empty text is ignored; nothing is trimmed here.
    if (action.text.empty()) return AgentEffect::none();
    // The MCP route goes through its own action and never checks the API key.
    if (state.aiBackend.get() == AIBackend::mcp) return AgentEffect::send(MCPQuerySubmitted{action.text});
    // Without a key, nothing is sent and the history and any running query stay untouched.
    if (state.openAIApiKey.get().empty()) {
        state.lastError = std::string(noKeyError);
        state.refusedQuery = action.text;
        return AgentEffect::none();
    }
    // beginQuery must come first: the effect copies history and date context when it is built, so
    // the new user turn is included only because it was appended before.
    beginQuery(state, action.text);
    return startingOver(requestModelResponse(state));
}

AgentEffect AIAgentFeature::on(State& state, const LLMResponseReceived& action) {
    const auto& reply = action.response;
    // A toolCalls list that is present but empty counts as a plain answer and ends the loop.
    const bool callsTools = reply.toolCalls && !reply.toolCalls->empty();
    state.conversationHistory.push_back(AgentMessage{
        .role = "assistant",
        .content = reply.content,
        .toolCalls = reply.toolCalls,
        .messageType = callsTools ? AgentMessage::MessageType::toolCall : AgentMessage::MessageType::normal});
    // The calls are recorded in history before they run, so the request builder can later pair
    // each result with its call.
    if (callsTools) return AgentEffect::send(ExecuteTools{*reply.toolCalls});
    return AgentEffect::send(LoopCompleted{});
}

AgentEffect AIAgentFeature::on(State& state, const ExecuteTools& action) {
    const auto isChoice = [](const ToolCall& call) { return call.function.name == presentChoicesTool; };
    // Only the first present_choices call becomes the prompt; any further ones are neither run nor
    // shown, and they reach the model as not carried out.
    const auto choiceCall = std::find_if(action.calls.begin(), action.calls.end(), isChoice);
    std::vector<ToolCall> runnable;
    std::copy_if(action.calls.begin(), action.calls.end(), std::back_inserter(runnable),
                 [&](const ToolCall& call) { return !isChoice(call); });
    if (choiceCall != action.calls.end()) state.pendingChoice = PendingChoice::fromCall(*choiceCall);
    // Added, not set: a count set from one reply could reach zero while calls of
    // another were still out.
    state.pendingToolExecutionCount += static_cast<int>(runnable.size());
    // The tools run first, and the last ToolExecutionCompleted shows the prompt; with nothing to
    // run and no prompt, the loop simply continues.
    if (!runnable.empty()) return runToolCalls(std::move(runnable));
    if (state.pendingChoice) return AgentEffect::send(PresentChoiceUI{});
    return AgentEffect::send(ContinueLoop{});
}

AgentEffect AIAgentFeature::on(State& state, const ToolExecutionCompleted& action) {
    state.conversationHistory.push_back(toolMessage(action.toolCallId, action.result));
    // A result that arrives while nothing is awaited is still recorded but starts nothing. For
    // example, with 3 awaited, only the third result takes the count from 1 to 0 and moves on.
    if (state.pendingToolExecutionCount == 0) return AgentEffect::none();
    if (--state.pendingToolExecutionCount > 0) return AgentEffect::none();
    if (state.pendingChoice) return AgentEffect::send(PresentChoiceUI{});
    return AgentEffect::send(ContinueLoop{});
}

AgentEffect AIAgentFeature::on(State& state, const ContinueLoop&) {
    // The count rises before the check: with maxLoopCount 10, continuations 1 to 10 request again,
    // and the eleventh trips the guard.
    ++state.loopCount;
    if (state.loopCount > maxLoopCount) return AgentEffect::send(LoopGuardTriggered{});
    return requestModelResponse(state);
}

AgentEffect AIAgentFeature::on(State& state, const LoopCompleted&) {
    state.isProcessing = false;
    state.loopCount = 0;
    return AgentEffect::none();
}

AgentEffect AIAgentFeature::on(State& state, const LoopGuardTriggered&) {
    state.isProcessing = false;
    // lastError gets the short limit text, while the conversation gets the longer notice.
    state.lastError = std::string(loopLimitError);
    state.conversationHistory.push_back(assistantMessage(std::string(loopLimitNotice)));
    return AgentEffect::none();
}

AgentEffect AIAgentFeature::on(State& state, const ErrorOccurred& action) {
    state.isProcessing = false;
    state.lastError = action.error.message();
    // The same message fills lastError and, with a prefix, a visible assistant turn.
    state.conversationHistory.push_back(assistantMessage(std::string(errorNoticePrefix) + action.error.message()));
    return AgentEffect::none();
}

AgentEffect AIAgentFeature::on(State& state, const ClearHistory&) {
    state.conversationHistory.clear();
    state.lastError.reset();
    state.refusedQuery.reset();
    state.loopCount = 0;
    // Nothing of the old conversation may come back into the new one.
    retireRun(state);
    // Set directly, because no completion action of the cancelled run will come to clear it.
    state.isProcessing = false;
    return AgentEffect::cancel(CancelID::query);
}

AgentEffect AIAgentFeature::on(State& state, const MCPQuerySubmitted& action) {
    // beginQuery appends the user turn before runMCPQuery copies the history, so the server sees
    // the new question.
    beginQuery(state, action.text);
    return startingOver(runMCPQuery(state));
}

AgentEffect AIAgentFeature::on(State& state, const MCPResponseReceived& action) {
    state.conversationHistory.push_back(assistantMessage(action.text));
    // An MCP answer is final: no tool loop follows, so processing ends here.
    state.isProcessing = false;
    state.loopCount = 0;
    return AgentEffect::none();
}

AgentEffect AIAgentFeature::on(State& state, const MCPError& action) {
    state.lastError = std::string(mcpErrorPrefix) + action.text;
    state.isProcessing = false;
    state.conversationHistory.push_back(assistantMessage(std::string(mcpErrorNoticePrefix) + action.text));
    return AgentEffect::none();
}

AgentEffect AIAgentFeature::on(State& state, const PresentChoiceUI&) {
    // Ignored when no prompt is pending, for example after a clear retired it.
    if (!state.pendingChoice) return AgentEffect::none();
    state.conversationHistory.push_back(promptMessage(*state.pendingChoice));
    // Only here does isProcessing drop while a choice is pending, which makes the prompt
    // answerable.
    state.isProcessing = false;
    return AgentEffect::none();
}

namespace {

// The user's answer and the call's result go into the conversation, and the model is
// asked again, with a fresh date context when the day has turned meanwhile.
AgentEffect finishAnswer(F::State& state, std::string shown, std::string result) {
    // The id is copied because resetting pendingChoice below destroys the object it lives in.
    const auto callId = state.pendingChoice->toolCallId;
    state.conversationHistory.push_back(userMessage(std::move(shown)));
    state.conversationHistory.push_back(toolMessage(callId, std::move(result)));
    state.pendingChoice.reset();
    // Raised again so that further taps are ignored while the model is asked anew.
    state.isProcessing = true;
    auto now = TemporalContext::current();
    // Only a changed date replaces the context; for example, an answer given just after midnight
    // moves currentDate to the new day.
    if (now.currentDate != state.temporalContext.currentDate) state.temporalContext = std::move(now);
    // The answer counts as a continuation against maxLoopCount.
    return AgentEffect::send(F::ContinueLoop{});
}

// A choice can be answered once it is shown: while the calls beside it still run, the
// prompt is not on screen.
bool answerable(const F::State& state) { return state.pendingChoice && !state.isProcessing; }

}  // namespace

AgentEffect AIAgentFeature::on(State& state, const ChoiceSelected& action) {
    if (!answerable(state)) return AgentEffect::none();
    // The tapped id is turned into its label, which is both the shown answer and the basis of the
    // tool result.
    const auto label = state.pendingChoice->labelOf(action.id);
    return finishAnswer(state, label, ChoiceResult::single(label));
}

AgentEffect AIAgentFeature::on(State& state, const ChoiceToggled& action) {
    if (!answerable(state)) return AgentEffect::none();
    auto& selected = state.pendingChoice->selectedIds;
    // erase returns 0 for an id not yet selected, which is then inserted, so each tap flips
    // membership.
    if (!selected.erase(action.id)) selected.insert(action.id);
    return AgentEffect::none();
}

AgentEffect AIAgentFeature::on(State& state, const ChoiceConfirmed&) {
    // Confirming with nothing selected is ignored and the prompt stays open.
    if (!answerable(state) || state.pendingChoice->selectedIds.empty()) return AgentEffect::none();
    const auto labels = state.pendingChoice->selectedLabels();
    std::string shown;
    // Labels are joined with a comma and a space, so "A" and "B" show as "A, B", while the tool
    // result gets the list itself.
    for (std::size_t i = 0; i < labels.size(); ++i) shown += (i > 0 ? ", " : "") + labels[i];
    return finishAnswer(state, shown, ChoiceResult::multiple(labels));
}

AgentEffect AIAgentFeature::on(State& state, const CustomInputSelected&) {
    if (state.pendingChoice) state.pendingChoice->isCustomInputMode = true;
    return AgentEffect::none();
}

AgentEffect AIAgentFeature::on(State& state, const CustomInputTextChanged& action) {
    // Edits are kept even while processing; only submission checks that the prompt is answerable.
    if (state.pendingChoice) state.pendingChoice->customInputText = action.text;
    return AgentEffect::none();
}

AgentEffect AIAgentFeature::on(State& state, const CustomInputSubmitted&) {
    if (!answerable(state) || !state.pendingChoice->isCustomInputMode) return AgentEffect::none();
    // The trim uses the same rule as the view, so a text of only blanks is refused and the prompt
    // stays open.
    const std::string text(trimmed(state.pendingChoice->customInputText));
    if (text.empty()) return AgentEffect::none();
    return finishAnswer(state, text, ChoiceResult::custom(text));
}

AgentEffect AIAgentFeature::on(State& state, const CustomInputCancelled&) {
    if (state.pendingChoice) {
        // Leaving free-text mode also discards the draft, so reopening starts empty.
        state.pendingChoice->isCustomInputMode = false;
        state.pendingChoice->customInputText.clear();
    }
    return AgentEffect::none();
}

}  // namespace tavlen
