#pragma once

#include "clients/openai/AgentMessage.h"
#include "ui/agent/SuggestionContext.h"

#include <QWidget>

#include <vector>

class QGridLayout;
class QPushButton;

namespace tavlen {

class ChatRowHandler;
class CustomAnswerRow;

// The buttons of one message's suggestions in a grid of as many columns as fit, with the
// "その他" button last when the waiting choice takes free text; or, while the free-text
// answer is open, the free-text row in their place.
class SuggestionsView : public QWidget {
public:
    SuggestionsView(std::vector<AgentMessage::Suggestion> suggestions, ChatRowHandler& handler,
                    QWidget* parent = nullptr);

    void refresh(const SuggestionContext& context, const QString& customText);

    // In the order of the suggestions.
    const std::vector<QPushButton*>& buttons() const { return buttons_; }
    QPushButton* customAnswerButton() const { return other_; }
    CustomAnswerRow* customAnswerRow() const { return customRow_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void styleButton(QPushButton& button, const AgentMessage::Suggestion& suggestion);
    void arrangeGrid();

    std::vector<AgentMessage::Suggestion> suggestions_;
    ChatRowHandler& handler_;
    SuggestionContext context_;
    std::vector<QPushButton*> buttons_;
    QPushButton* other_ = nullptr;
    QWidget* grid_ = nullptr;
    QGridLayout* gridLayout_ = nullptr;
    CustomAnswerRow* customRow_ = nullptr;
    int columns_ = 0;
    // While the ticks show the assistant's state, so that they are not taken for the user's.
    bool refreshing_ = false;
};

}  // namespace tavlen
