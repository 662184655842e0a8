#pragma once

#include "clients/openai/AgentMessage.h"

#include <QString>

#include <cstddef>

namespace tavlen {

// What the rows of the chat ask of the view that holds them: the view keeps the marks of
// opened texts and the free-text answer, and turns the rest into the assistant's actions.
class ChatRowHandler {
public:
    virtual ~ChatRowHandler() = default;
    // The fold button of the message at this history index.
    virtual void toggleExpanded(std::size_t index) = 0;
    virtual void suggestionTapped(const AgentMessage::Suggestion& suggestion) = 0;
    // The "その他" button.
    virtual void customAnswerOpened() = 0;
    virtual void customAnswerEdited(const QString& text) = 0;
    virtual void customAnswerSubmitted() = 0;
    virtual void customAnswerCancelled() = 0;
};

}  // namespace tavlen
