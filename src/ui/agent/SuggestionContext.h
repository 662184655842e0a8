#pragma once

#include "clients/openai/AgentMessage.h"

#include <set>
#include <string>
#include <string_view>

namespace tavlen {

// What the choice buttons of one message read of the assistant's state: whether the
// message is the newest one with suggestions, and the choice that waits for an answer.
struct SuggestionContext {
    bool isActive = false;
    bool isProcessing = false;
    bool hasPendingChoice = false;
    std::set<std::string> selectedIds;
    bool allowCustom = false;
    std::string customPlaceholder;
    bool isCustomInputMode = false;

    bool operator==(const SuggestionContext&) const = default;

    // A suggestion's identifier without its leading "choice:", as the choice actions take it.
    static std::string choiceId(std::string_view suggestionId);

    bool isChoiceSelected(std::string_view suggestionId) const;
    // The confirm button of a multiple choice waits for one ticked choice.
    bool isActionDisabled(const AgentMessage::Suggestion& suggestion) const;
    bool isEnabled(const AgentMessage::Suggestion& suggestion) const;
    // The "その他" button: only on the newest prompt of a choice that takes free text.
    bool offersCustomAnswer() const { return hasPendingChoice && allowCustom && isActive; }
};

}  // namespace tavlen
