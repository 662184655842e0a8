#pragma once

#include "clients/openai/AgentMessage.h"
#include "ui/agent/SuggestionContext.h"

#include <QIcon>
#include <QWidget>

#include <vector>

class QPushButton;

namespace tavlen {

class ChatRowHandler;
class CustomAnswerRow;
class WrappingButton;

// The buttons of one message's suggestions in a grid of as many columns as fit, with the
// "その他" button last when the waiting choice takes free text; or, while the free-text
// answer is open, the free-text row in their place. No cell is wider than the grid: a
// longer label wraps, and its row of the grid grows.
//
// A prompt may hold thousands of choices, so a button is built only once its row comes
// near the part of the grid on screen, or when Tab moves to it; the first and the last are
// always there, so that Tab enters the grid at either end. Built buttons stay, in the
// order of the suggestions for Tab.
class SuggestionsView : public QWidget {
public:
    SuggestionsView(std::vector<AgentMessage::Suggestion> suggestions, ChatRowHandler& handler,
                    QWidget* parent = nullptr);

    void refresh(const SuggestionContext& context, const QString& customText);

    std::size_t buttonCount() const { return suggestions_.size(); }
    // The button of the suggestion at this index, built if it was not yet.
    QPushButton* button(std::size_t index);
    QPushButton* customAnswerButton() const { return other_; }
    CustomAnswerRow* customAnswerRow() const { return customRow_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    WrappingButton* build(std::size_t index);
    void showState(std::size_t index);
    void arrangeGrid();
    // The tops of the grid's rows, and the bottom of the last one, for cells that add
    // `chrome` to their labels and are `oneLineHeight` high with a one-line label.
    void measureRows(std::size_t cells, QSize chrome, int oneLineHeight);
    QRect cellRect(std::size_t cell) const;
    std::size_t rowAt(int y) const;
    void buildNearScreenLater();
    void buildNearScreen();

    std::vector<AgentMessage::Suggestion> suggestions_;
    ChatRowHandler& handler_;
    SuggestionContext context_;
    // One per suggestion; null until built.
    std::vector<WrappingButton*> buttons_;
    QPushButton* other_ = nullptr;
    QWidget* grid_ = nullptr;
    CustomAnswerRow* customRow_ = nullptr;
    // Shared by every tick box: the tick follows the button's checked state.
    QIcon tickBox_;
    // The width of each label on one line.
    std::vector<int> labelWidths_;
    int widestLabel_ = 0;
    int columns_ = 1;
    int cellWidth_ = 0;
    // Where each row of cells begins, and where the one after the last would.
    std::vector<int> rowTops_{0};
    bool buildQueued_ = false;
    // While the ticks show the assistant's state, so that they are not taken for the user's.
    bool refreshing_ = false;
};

}  // namespace tavlen
