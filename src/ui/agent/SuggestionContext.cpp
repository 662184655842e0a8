/*
 * Answers what a suggestion button shows from the assistant's state: whether it is enabled, and
 * whether its choice is ticked.
 */
#include "ui/agent/SuggestionContext.h"

namespace tavlen {
namespace {
constexpr std::string_view choicePrefix = "choice:";
}  // namespace

std::string SuggestionContext::choiceId(std::string_view suggestionId) {
    // Only a leading prefix is removed, so "choice:a" gives "a" and "a" stays "a".
    if (suggestionId.substr(0, choicePrefix.size()) == choicePrefix) suggestionId.remove_prefix(choicePrefix.size());
    return std::string(suggestionId);
}

bool SuggestionContext::isChoiceSelected(std::string_view suggestionId) const {
    return hasPendingChoice && selectedIds.count(choiceId(suggestionId)) > 0;
}

bool SuggestionContext::isActionDisabled(const AgentMessage::Suggestion& suggestion) const {
    if (suggestion.type != AgentMessage::Suggestion::SuggestionType::action) return false;
    // A confirm button stays disabled without a pending choice, and also while nothing is ticked.
    return !hasPendingChoice || selectedIds.empty();
}

bool SuggestionContext::isEnabled(const AgentMessage::Suggestion& suggestion) const {
    return isActive && !isProcessing && !isActionDisabled(suggestion);
}

}  // namespace tavlen
