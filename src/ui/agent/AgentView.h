#pragma once

#include "base/ScopedStore.h"
#include "base/Subscription.h"
#include "features/agent/AIAgentFeature.h"
#include "ui/agent/ChatRowHandler.h"
#include "ui/agent/SuggestionContext.h"

#include <QWidget>

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTextEdit;
class QToolButton;
class QVBoxLayout;

namespace tavlen {

class BoundedTextView;
class MessageRow;

// The assistant's chat: a header with the reset button, the date context of the
// conversation, the newest messages (older ones on request), the error banner and the
// input row. It reads the assistant's state and changes it only through actions; it keeps
// only the typed texts, how many messages it shows, which long answers are open and which
// error the user has hidden.
class AgentView : public QWidget, private ChatRowHandler {
public:
    using Feature = AIAgentFeature;
    using Store = ScopedStore<Feature::State, Feature::Action>;
    // Messages shown at first, and added by each press of the earlier-messages button.
    static constexpr std::size_t pageSize = 50;
    // The error banner shows this many lines of its text at most; the rest scrolls.
    static constexpr int errorLines = 4;

    explicit AgentView(Store store, QWidget* parent = nullptr);

    // Sends the typed text as a query, trimmed; nothing while the field is empty or a
    // query is processing.
    void submitInput();

    QLineEdit* inputField() const { return input_; }
    QToolButton* sendButton() const { return send_; }
    QToolButton* resetButton() const { return reset_; }
    QToolButton* contextToggle() const { return contextToggle_; }
    QWidget* contextSection() const { return context_; }
    QPushButton* earlierButton() const { return earlier_; }
    QWidget* emptyState() const { return emptyState_; }
    QWidget* errorBanner() const { return errorBanner_; }
    QTextEdit* errorText() const;
    QToolButton* errorHideButton() const { return errorHide_; }
    QToolButton* errorClearButton() const { return errorClear_; }
    QScrollArea* messageList() const { return scroll_; }
    // The shown rows by history index, oldest first.
    std::vector<MessageRow*> rows() const;
    std::size_t displayMessageCount() const { return displayMessageCount_; }
    const std::set<std::size_t>& expandedMessages() const { return expandedMessages_; }

private:
    // What the view draws of the state: the length of the conversation, the messages
    // shown and the fields around them.
    using Shown = std::tuple<std::size_t, std::vector<AgentMessage>, bool, std::optional<std::string>,
                             std::optional<PendingChoice>, TemporalContext>;
    Shown select(const Feature::State& state) const;

    QWidget* buildHeader();
    QWidget* buildContext();
    QWidget* buildList();
    QWidget* buildEmptyState();
    QWidget* buildErrorBanner();
    QWidget* buildInputRow();

    // A batch of tool results is many actions in one pass of the event loop: the view
    // draws the state once per pass, and only when what it shows has changed.
    void scheduleRender();
    void renderIfChanged();
    void render();
    void renderRows(const std::vector<AgentMessage>& history);
    void refreshRows();
    void orderTabStops();
    void refreshInput();
    void scrollToNewest();
    SuggestionContext suggestionContext(std::size_t index, std::optional<std::size_t> active) const;
    // The history index of the newest message with suggestions, if it is shown: the shown
    // messages are the newest ones, so the search ends at the first of them.
    std::optional<std::size_t> activeSuggestionIndex() const;
    // The history index of the oldest shown message.
    std::size_t firstShown(std::size_t historySize) const;

    void toggleExpanded(std::size_t index) override;
    void suggestionTapped(const AgentMessage::Suggestion& suggestion) override;
    void customAnswerOpened() override;
    void customAnswerEdited(const QString& text) override;
    void customAnswerSubmitted() override;
    void customAnswerCancelled() override;

    Store store_;
    std::size_t displayMessageCount_ = pageSize;
    std::set<std::size_t> expandedMessages_;
    QString customInputText_;
    std::size_t shownCount_ = 0;
    // The list keeps its end in view, from a new message until the user scrolls or
    // opens or closes something in it.
    bool followingNewest_ = false;
    bool rendered_ = false;
    bool renderScheduled_ = false;
    std::optional<Shown> drawn_;
    // The error that the user put out of the way, until another one comes: its text and
    // the length of the conversation then (each failed request adds its notice).
    struct HiddenError {
        std::string text;
        std::size_t historySize = 0;
    };
    std::optional<HiddenError> hiddenError_;

    QToolButton* reset_ = nullptr;
    QProgressBar* headerSpinner_ = nullptr;
    QToolButton* contextToggle_ = nullptr;
    QWidget* context_ = nullptr;
    QLabel* contextDateTime_ = nullptr;
    QLabel* contextDate_ = nullptr;
    QLabel* contextWeekday_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    QPushButton* earlier_ = nullptr;
    QWidget* emptyState_ = nullptr;
    std::map<std::size_t, MessageRow*> rows_;
    QWidget* errorBanner_ = nullptr;
    BoundedTextView* errorText_ = nullptr;
    QToolButton* errorHide_ = nullptr;
    QToolButton* errorClear_ = nullptr;
    QLabel* inputSymbol_ = nullptr;
    QLineEdit* input_ = nullptr;
    QToolButton* send_ = nullptr;
    QProgressBar* inputSpinner_ = nullptr;
    Subscription observation_;
};

}  // namespace tavlen
