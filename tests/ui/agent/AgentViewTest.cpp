// The chat in the popup's "AI" tab over a real root store: the input rules, the window of
// recent messages, the reset, and choice prompts answered through the assistant's reducer.
// Also saves the PNGs of a conversation with a tool result and of an open choice prompt.
#include "base/StandardDependencies.h"
#include "base/Store.h"
#include "features/app/AppFeature.h"
#include "support/AnotherHolder.h"
#include "support/TempDir.h"
#include "support/TestDependencies.h"
#include "ui/ContentFit.h"
#include "ui/TabsView.h"
#include "ui/WidgetSnapshot.h"
#include "ui/agent/AgentView.h"
#include "ui/agent/CustomAnswerRow.h"
#include "ui/agent/MessageContentView.h"
#include "ui/agent/MessageRow.h"
#include "ui/agent/SaidMessage.h"
#include "ui/agent/SuggestionsView.h"
#include "ui/agent/ToolResultRow.h"
#include "ui/app/AppView.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavlen {
namespace {

using F = AIAgentFeature;
// What the test chat service answers every model request with.
const std::string mockAnswer = "[Mock agent response]";

using testing::said;

const std::string threeChoices =
    R"([{"id":"mail","label":"メール返信"},{"id":"plan","label":"週次計画"},{"id":"review","label":"コードレビュー"}])";

ToolCall choiceCall(const std::string& selection, bool allowCustom, const std::string& choices = threeChoices) {
    const std::string arguments = R"({"question":"どの作業から始めますか？","selection_type":")" + selection +
                                  R"(","choices":)" + choices + R"(,"allow_custom":)" +
                                  (allowCustom ? "true" : "false") + "}";
    return ToolCall{"call_choice", "function", {"present_choices", arguments}};
}

// The pixels of a button's label as the button draws it at `height`: those inside its
// border that differ from the fill. The border is left out, as it grows with the height
// and is drawn in another colour while the button has the focus.
int labelPixels(QPushButton& button, int height) {
    constexpr int border = 3;
    const QSize size = button.size();
    button.resize(size.width(), height);
    const QImage image = button.grab().toImage();
    button.resize(size);
    const QColor fill = image.pixelColor(image.width() / 2, border);
    int count = 0;
    for (int y = border; y < image.height() - border; ++y) {
        for (int x = border; x < image.width() - border; ++x) count += image.pixelColor(x, y) != fill ? 1 : 0;
    }
    return count;
}

class AgentViewTest : public ::testing::Test {
protected:
    testing::ScopedXdgHome home;
    // The state built before the store takes its date context from these too: the
    // context section shows the same day in every run.
    testing::ScopedTestDependencies dependencies;
    std::unique_ptr<Store<AppFeature>> store;
    std::unique_ptr<AppView> view;

    void TearDown() override {
        view.reset();
        QApplication::processEvents();
        store.reset();
    }

    void open(const std::function<void(F::State&)>& prepare = {}) {
        AppFeature::State state;
        if (prepare) prepare(state.aiAgent);
        store = std::make_unique<Store<AppFeature>>(
            std::move(state), AppFeature(),
            StoreOptions{nullptr, DependencyValues(DependencyValues::Context::test), nullptr});
        view = std::make_unique<AppView>(store->scoped());
        view->tabs()->setCurrentIndex(TabsView::ai);
        view->show();
        QApplication::processEvents();
    }

    AgentView& chat() const { return *view->agentView(); }
    const F::State& agent() const { return store->state().aiAgent; }
    void send(F::Action action) {
        store->send(AppFeature::AIAgent{std::move(action)});
        QApplication::processEvents();
    }
    void type(const QString& text) {
        chat().inputField()->setFocus();
        QTest::keyClicks(chat().inputField(), text);
    }
    void press(QAbstractButton* button) {
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << button->text().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    // The choice prompt the reducer builds from a "present_choices" call.
    void presentChoices(const std::string& selection, bool allowCustom, const std::string& choices = threeChoices) {
        send(F::SubmitQuery{"今日は何をする？"});
        ASSERT_TRUE(testing::eventually([&] { return agent().isProcessing; }, false));
        send(F::LLMResponseReceived{AgentResponse{
            std::nullopt, std::vector<ToolCall>{choiceCall(selection, allowCustom, choices)}, "assistant"}});
        ASSERT_TRUE(agent().pendingChoice.has_value());
    }
    SuggestionsView* prompt() const {
        for (auto* row : chat().rows()) {
            if (row->suggestions()) return row->suggestions();
        }
        return nullptr;
    }
};

void withKey(F::State& state) { state.openAIApiKey.set("sk-test"); }

TEST_F(AgentViewTest, TheInputSendsTrimmedQueriesAndKeepsWhatCouldNotBeSent) {
    open();
    EXPECT_FALSE(chat().sendButton()->isEnabled()) << "nothing typed";
    EXPECT_TRUE(chat().emptyState()->isVisible());
    EXPECT_FALSE(chat().resetButton()->isVisible());

    type(QStringLiteral("   "));
    EXPECT_TRUE(chat().sendButton()->isEnabled()) << "spaces are typed text";
    QTest::keyClick(chat().inputField(), Qt::Key_Return);
    EXPECT_TRUE(chat().inputField()->text().isEmpty());
    EXPECT_TRUE(agent().conversationHistory.empty());
    EXPECT_FALSE(agent().lastError.has_value());

    // Without a key the query is refused before anything is sent: the text stays.
    type(QStringLiteral(" plan my day "));
    QTest::keyClick(chat().inputField(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(chat().inputField()->text(), QStringLiteral(" plan my day "));
    EXPECT_TRUE(chat().errorBanner()->isVisible());
    EXPECT_EQ(agent().lastError, std::string(F::noKeyError));
    EXPECT_TRUE(agent().conversationHistory.empty());

    testing::anotherHolder(agent().openAIApiKey).set("sk-test");
    press(chat().sendButton());
    EXPECT_TRUE(chat().inputField()->text().isEmpty());
    ASSERT_FALSE(agent().conversationHistory.empty());
    EXPECT_EQ(agent().conversationHistory.front().content, "plan my day");
    ASSERT_TRUE(testing::eventually([&] { return agent().isProcessing; }, false));
    QApplication::processEvents();
    EXPECT_FALSE(chat().errorBanner()->isVisible());
    const auto rows = chat().rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1]->message().content, mockAnswer);
    EXPECT_TRUE(chat().resetButton()->isVisible());
}

TEST_F(AgentViewTest, WhileProcessingNothingIsSent) {
    open([](F::State& state) {
        withKey(state);
        state.isProcessing = true;
    });
    chat().inputField()->setText(QStringLiteral("wait"));
    EXPECT_FALSE(chat().inputField()->isEnabled());
    EXPECT_FALSE(chat().sendButton()->isEnabled());
    EXPECT_EQ(chat().findChildren<QProgressBar*>().size(), 2);
    for (auto* spinner : chat().findChildren<QProgressBar*>()) EXPECT_TRUE(spinner->isVisible());
    chat().submitInput();
    EXPECT_EQ(chat().inputField()->text(), QStringLiteral("wait"));
    EXPECT_TRUE(agent().conversationHistory.empty());
}

TEST_F(AgentViewTest, ShowsTheNewestFiftyAndOlderOnRequestUntilReset) {
    open([](F::State& state) {
        for (int i = 0; i < 51; ++i) state.conversationHistory.push_back(said("user", "message " + std::to_string(i)));
    });
    ASSERT_TRUE(chat().earlierButton()->isVisible());
    EXPECT_EQ(chat().earlierButton()->text(), QStringLiteral("以前のメッセージを表示 (1件)"));
    ASSERT_EQ(chat().rows().size(), 50u);
    EXPECT_EQ(chat().rows().front()->message().content, "message 1");

    press(chat().earlierButton());
    EXPECT_EQ(chat().rows().size(), 51u);
    EXPECT_FALSE(chat().earlierButton()->isVisible());
    EXPECT_EQ(chat().displayMessageCount(), 100u);

    press(chat().resetButton());
    EXPECT_TRUE(agent().conversationHistory.empty());
    EXPECT_EQ(chat().displayMessageCount(), 50u);
    EXPECT_TRUE(chat().rows().empty());
    EXPECT_TRUE(chat().emptyState()->isVisible());
}

TEST_F(AgentViewTest, OpenedAnswersCloseWhenTheHistoryShrinks) {
    open([](F::State& state) {
        state.conversationHistory.push_back(said("assistant", std::string(600, 'a')));
        state.lastError = "boom";
    });
    chat().inputField()->setText(QStringLiteral("unsent"));
    press(chat().rows().front()->content()->foldButton());
    EXPECT_EQ(chat().expandedMessages(), (std::set<std::size_t>{0}));

    // The banner's button clears the conversation; the marks would otherwise open the
    // next conversation's first answer.
    press(chat().errorClearButton());
    EXPECT_TRUE(agent().conversationHistory.empty());
    EXPECT_FALSE(chat().errorBanner()->isVisible());
    EXPECT_TRUE(chat().expandedMessages().empty());
    EXPECT_EQ(chat().inputField()->text(), QStringLiteral("unsent"));
}

TEST_F(AgentViewTest, ASingleChoiceIsAnsweredByAClick) {
    open(withKey);
    presentChoices("single", true);
    SuggestionsView* grid = prompt();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->buttonCount(), 3u);
    EXPECT_TRUE(grid->customAnswerButton()->isVisible());

    press(grid->button(1));
    EXPECT_FALSE(agent().pendingChoice.has_value());
    ASSERT_TRUE(testing::eventually([&] { return agent().conversationHistory.back().content; },
                                    std::optional<std::string>(mockAnswer)));
    QApplication::processEvents();
    // The answered prompt stays, its confirm-less buttons usable again, the recorded
    // answer drawn as nothing.
    EXPECT_FALSE(grid->customAnswerButton()->isVisible());
}

TEST_F(AgentViewTest, AMultipleChoiceAndAFreeTextAnswer) {
    open(withKey);
    presentChoices("multiple", true);
    SuggestionsView* grid = prompt();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->buttonCount(), 4u);
    QPushButton* confirm = grid->button(3);
    EXPECT_FALSE(confirm->isEnabled());
    press(grid->button(2));
    EXPECT_EQ(agent().pendingChoice->selectedIds, (std::set<std::string>{"review"}));
    EXPECT_TRUE(grid->button(2)->isChecked());
    EXPECT_TRUE(confirm->isEnabled());
    testing::saveSnapshot(*view, "agent-choice-prompt");

    // The free-text answer takes the place of the buttons.
    press(grid->customAnswerButton());
    QApplication::processEvents();
    CustomAnswerRow* answer = grid->customAnswerRow();
    ASSERT_TRUE(answer->isVisible());
    testing::saveSnapshot(*view, "agent-choice-free-text");
    answer->field()->setFocus();
    QTest::keyClicks(answer->field(), QStringLiteral(" tidy up "));
    QTest::keyClick(answer->field(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(agent().pendingChoice.has_value());
    const auto& history = agent().conversationHistory;
    const auto result = std::find_if(history.begin(), history.end(),
                                     [](const AgentMessage& m) { return m.toolCallId == "call_choice"; });
    ASSERT_NE(result, history.end());
    EXPECT_EQ(result->content, R"({"selected": ["tidy up"], "is_custom": true})");
}

// A choice label far wider than the window, or a word longer than the window, wraps within
// the chat, as does a long tool name: nothing of the conversation is cut or needs a
// horizontal scroll, while the prompt waits and after it was answered. Each choice is still
// one button, named by its whole label as given and pressed by a key.
TEST_F(AgentViewTest, LongChoiceLabelsWrapWithinTheChatBeforeAndAfterTheAnswer) {
    std::string sentence;
    for (int i = 0; i < 40; ++i) sentence += "とても長い選択肢の説明 ";
    const std::string word = "https://example.com/" + std::string(300, 'x');
    open([](F::State& state) {
        withKey(state);
        AgentMessage calls;
        calls.role = "assistant";
        calls.messageType = AgentMessage::MessageType::toolCall;
        calls.toolCalls = std::vector<ToolCall>{{"c1", "function", {"server_" + std::string(57, 't'), "{}"}}};
        state.conversationHistory.push_back(calls);
    });
    presentChoices("single", true,
                   R"([{"id":"long","label":")" + sentence + R"("},{"id":"word","label":")" + word +
                       R"("},{"id":"short","label":"R&D 短い"}])");
    SuggestionsView* grid = prompt();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->buttonCount(), 3u);
    QPushButton* longChoice = grid->button(0);
    QPushButton* shortChoice = grid->button(2);
    // Laid out once the long labels take several lines.
    ASSERT_TRUE(testing::eventually(
        [&] {
            return grid->button(0)->height() > 4 * shortChoice->height() &&
                   grid->button(1)->height() > 2 * shortChoice->height();
        },
        true));
    auto* name = QAccessible::queryAccessibleInterface(longChoice);
    EXPECT_EQ(name->role(), QAccessible::PushButton);
    EXPECT_EQ(name->text(QAccessible::Name).toStdString(), sentence);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(grid->button(1))->text(QAccessible::Name).toStdString(), word);
    // An "&" is part of the label, not the mark of a shortcut.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(shortChoice)->text(QAccessible::Name).toStdString(), "R&D 短い");
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(shortChoice)->text(QAccessible::Accelerator).isEmpty());

    QScrollArea* list = chat().messageList();
    const auto expectEverythingFits = [&] {
        QApplication::processEvents();
        // The whole of each label shows: drawn higher, a button shows nothing more.
        for (std::size_t i : {0, 1}) {
            QPushButton& button = *grid->button(i);
            EXPECT_EQ(labelPixels(button, button.height()), labelPixels(button, button.height() + 200)) << i;
        }
        EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
        EXPECT_EQ(list->horizontalScrollBar()->value(), 0);
        EXPECT_EQ(testing::contentFaults(*list, *view), std::vector<std::string>{});
        for (auto* row : chat().rows()) {
            const QRect place(row->mapTo(list->viewport(), QPoint(0, 0)), row->size());
            EXPECT_GE(place.left(), 0) << row->message().role;
            EXPECT_LT(place.right(), list->viewport()->width()) << row->message().role;
        }
    };
    {
        SCOPED_TRACE("waiting for the answer");
        expectEverythingFits();
    }
    testing::saveSnapshot(*view, "agent-choice-long-labels");

    // The focus draws a border around the button: the label still fits within it.
    longChoice->setFocus(Qt::TabFocusReason);
    {
        SCOPED_TRACE("focused");
        expectEverythingFits();
    }
    QTest::keyClick(longChoice, Qt::Key_Space);
    ASSERT_TRUE(testing::eventually([&] { return agent().conversationHistory.back().content; },
                                    std::optional<std::string>(mockAnswer)));
    ASSERT_TRUE(testing::eventually([&] { return chat().rows().back()->message().content; },
                                    std::optional<std::string>(mockAnswer)));
    {
        SCOPED_TRACE("answered");
        expectEverythingFits();
    }
}

// Tab goes through the view as it stands, top to bottom: rows added after the input row
// are still met before it.
TEST_F(AgentViewTest, TabMeetsTheConversationBeforeTheInput) {
    open([](F::State& state) {
        withKey(state);
        state.conversationHistory.push_back(said("assistant", std::string(600, 'a')));
        AgentMessage result = said("tool", "done");
        result.messageType = AgentMessage::MessageType::toolResult;
        state.conversationHistory.push_back(result);
    });
    presentChoices("multiple", true);
    press(prompt()->button(0));
    type(QStringLiteral("next"));

    std::vector<std::string> stops;
    for (QWidget* w = view->nextInFocusChain(); w != view.get(); w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && chat().isAncestorOf(w) && w->isVisibleTo(view.get()) &&
            w->isEnabled()) {
            stops.push_back(QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name).toStdString());
        }
    }
    EXPECT_EQ(stops, (std::vector<std::string>{"チャットをリセット", "システムコンテキスト", "Messages",
                                               std::string(200, 'a') + "...", "全文を表示", "ツール実行完了",
                                               "今日は何をする？", mockAnswer, "どの作業から始めますか？",
                                               "メール返信", "週次計画", "コードレビュー", "決定", "その他",
                                               "メッセージを入力...", "Send"}));
}

TEST_F(AgentViewTest, AConversationWithAToolResult) {
    open([](F::State& state) {
        state.conversationHistory.push_back(said("user", "明日の予定に「請求書を送る」を追加して"));
        AgentMessage calls;
        calls.role = "assistant";
        calls.messageType = AgentMessage::MessageType::toolCall;
        calls.toolCalls = std::vector<ToolCall>{{"c1", "function", {"add_task", R"({"title":"請求書を送る"})"}}};
        state.conversationHistory.push_back(calls);
        AgentMessage result = said("tool", "✅ タスクを追加しました: 請求書を送る (ID: 1A2B3C4D)");
        result.messageType = AgentMessage::MessageType::toolResult;
        result.toolCallId = "c1";
        state.conversationHistory.push_back(result);
        state.conversationHistory.push_back(
            said("assistant", "「請求書を送る」をタスクに追加しました。明日の朝いちばんに取りかかるのがおすすめです。"));
    });
    chat().contextToggle()->click();
    const QStringList shown = testing::visibleTexts(chat());
    for (const char* value : {"2001-01-01T00:00:00.000Z", "2001-01-01", "月曜日"}) {
        EXPECT_TRUE(shown.contains(QString::fromUtf8(value))) << value << " in " << shown.join(u' ').toStdString();
    }
    auto* tool = chat().rows()[2]->toolResult();
    ASSERT_NE(tool, nullptr);
    tool->disclosure()->click();
    QApplication::processEvents();
    testing::saveSnapshot(*view, "agent-conversation");
}

}  // namespace
}  // namespace tavlen
