// The chat in the popup against a scripted chat service on the loopback, with the live
// chat client: where the list stands once a reply has arrived, what a long error does to
// the view, and how much the view builds while a large batch of tool results comes in.
#include "base/ActivityMonitor.h"
#include "base/ManualClock.h"
#include "base/StandardDependencies.h"
#include "base/Store.h"
#include "clients/openai/OpenAIClient.h"
#include "features/agent/ScriptedTools.h"
#include "features/app/AppFeature.h"
#include "support/FakeChatService.h"
#include "support/TempDir.h"
#include "support/TestDependencies.h"
#include "ui/EndToEndTestSupport.h"
#include "ui/TabsView.h"
#include "ui/WidgetSnapshot.h"
#include "ui/agent/AgentView.h"
#include "ui/agent/MessageRow.h"
#include "ui/agent/SaidMessage.h"
#include "ui/app/AppView.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

namespace tavlen {
namespace {

using testing::assistantSays;
using namespace std::chrono_literals;
using F = AIAgentFeature;
using Reply = testing::FakeChatService::Reply;
using nlohmann::json;

using testing::said;

// Counts the message rows that are built into the list.
class RowsBuilt : public QObject {
public:
    explicit RowsBuilt(QWidget& list) { list.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded &&
            dynamic_cast<MessageRow*>(static_cast<QChildEvent*>(event)->child()) != nullptr) {
            ++count;
        }
        return false;
    }
};

class AgentViewServiceTest : public ::testing::Test {
protected:
    testing::ScopedXdgHome home;
    testing::ScopedTestDependencies dependencies;
    testing::FakeChatService service;
    testing::ScriptedTools tools;
    std::shared_ptr<ActivityMonitor> activity = std::make_shared<ActivityMonitor>();
    std::unique_ptr<Store<AppFeature>> store;
    std::unique_ptr<AppView> view;

    void TearDown() override {
        view.reset();
        QApplication::processEvents();
        store.reset();
    }

    // The popup at its own size, its chat talking to the service through the live client.
    void open(const std::function<void(F::State&)>& prepare = {}) {
        AppFeature::State state;
        state.aiAgent.openAIApiKey.set("sk-test");
        state.aiAgent.openAIBaseURL.set(service.url());
        if (prepare) prepare(state.aiAgent);
        DependencyValues values(DependencyValues::Context::test);
        // The clock tells the store's monitor when tool runs wait, so that a test can
        // wait for the effects to be idle.
        values.set<ClockKey>(std::make_shared<ManualClock>(activity));
        values.set<OpenAIClient>(OpenAIClient::live(HttpLimits{10s, 30s}));
        values.set<ToolRegistry>(tools.registry());
        store = std::make_unique<Store<AppFeature>>(std::move(state), AppFeature(),
                                                    StoreOptions{nullptr, std::move(values), activity});
        view = std::make_unique<AppView>(store->scoped());
        view->resize(400, 600);
        view->tabs()->setCurrentIndex(TabsView::ai);
        view->show();
        QApplication::processEvents();
    }

    AgentView& chat() const { return *view->agentView(); }
    const F::State& agent() const { return store->state().aiAgent; }
    QScrollBar& bar() const { return *chat().messageList()->verticalScrollBar(); }

    void ask(const QString& question) {
        chat().inputField()->setFocus();
        chat().inputField()->setText(question);
        QTest::keyClick(chat().inputField(), Qt::Key_Return);
    }
    ::testing::AssertionResult settles() {
        return testing::eventually([&] { return agent().isProcessing; }, false);
    }
    // Whether `widget` is laid out at its full height and the whole of it lies within the
    // visible part of the list. A row that is shown but not yet laid out stands where it
    // was put, at the height of a line.
    bool inView(const QWidget& widget) const {
        if (!widget.isVisible()) return false;
        if (widget.hasHeightForWidth() && widget.height() != widget.heightForWidth(widget.width())) return false;
        const QWidget& viewport = *chat().messageList()->viewport();
        const QRect area(widget.mapTo(&viewport, QPoint(0, 0)), widget.size());
        return viewport.rect().contains(area);
    }
};

// The answer comes while the user looks at another tab, and the list is laid out only when
// the chat is shown again: it then shows the answer, as it does when the chat stays shown.
TEST_F(AgentViewServiceTest, TheNewestMessageIsInViewOnceLaidOut) {
    open([](F::State& state) {
        for (int i = 0; i < 12; ++i)
            state.conversationHistory.push_back(said(i % 2 ? "assistant" : "user", "話 " + std::to_string(i)));
    });
    std::string longAnswer;
    // Paragraphs that wrap into several lines each.
    for (int i = 0; i < 6; ++i)
        longAnswer += "手順" + std::to_string(i) +
                      "では、受信箱のメールを優先度の順に並べ、返信が必要なものに印を付けてから次へ進みます。\n";
    service.answer(Reply::json(200, assistantSays(longAnswer)));
    service.answer(Reply::json(200, assistantSays(longAnswer + "以上です。")));
    const auto newestIsInView = [&](const std::string& content) {
        return testing::eventually(
            [&] {
                const MessageRow* newest = chat().rows().back();
                return newest->message().content == content && inView(*newest) && bar().value() == bar().maximum();
            },
            true);
    };

    ask(QStringLiteral("今日の手順を教えて"));
    EXPECT_TRUE(newestIsInView(longAnswer));
    EXPECT_GT(bar().maximum(), 0) << "the conversation is longer than the list";

    ask(QStringLiteral("もう一度"));
    view->tabs()->setCurrentIndex(TabsView::tasks);
    ASSERT_TRUE(settles());
    QApplication::processEvents();
    view->tabs()->setCurrentIndex(TabsView::ai);
    EXPECT_TRUE(newestIsInView(longAnswer + "以上です。"));

    // Once the user scrolls back, a change of the list's height leaves the list where it is.
    bar().triggerAction(QAbstractSlider::SliderPageStepSub);
    const int read = bar().value();
    ASSERT_LT(read, bar().maximum());
    view->resize(400, 500);
    QApplication::processEvents();
    EXPECT_EQ(bar().value(), read);
}

// A service that explains itself at length: the banner keeps to a few lines with the whole
// text to scroll, select and copy, the conversation keeps its room, and the banner can be
// put away without clearing the conversation until the next error.
TEST_F(AgentViewServiceTest, ALongErrorKeepsToAFewLinesAndCanBeHiddenWithoutClearing) {
    open([](F::State& state) {
        for (int i = 0; i < 6; ++i) state.conversationHistory.push_back(said(i % 2 ? "assistant" : "user", "話"));
    });
    std::string message;
    for (int i = 0; message.size() < 2080; ++i)
        message += "The request was rejected because parameter " + std::to_string(i) + " is not valid. ";
    const auto refusal = Reply::json(400, json{{"error", {{"message", message}}}}.dump());
    service.answer(refusal);

    ask(QStringLiteral("予定を立てて"));
    ASSERT_TRUE(settles());
    ASSERT_TRUE(agent().lastError.has_value());
    ASSERT_NE(agent().lastError->find(message), std::string::npos);
    QWidget& banner = *chat().errorBanner();
    ASSERT_TRUE(testing::eventually([&] { return banner.isVisible(); }, true));
    QTextEdit& text = *chat().errorText();
    EXPECT_EQ(text.toPlainText().toStdString(), *agent().lastError);
    EXPECT_TRUE(text.textInteractionFlags() & Qt::TextSelectableByKeyboard);
    EXPECT_TRUE(testing::eventually(
        [&] {
            return banner.height() >= banner.sizeHint().height() && banner.height() <= chat().height() / 5 &&
                   chat().messageList()->viewport()->height() >= chat().height() / 2 && inView(*chat().rows().back());
        },
        true))
        << "banner " << banner.height() << " of " << chat().height() << ", list "
        << chat().messageList()->viewport()->height();
    testing::saveSnapshot(*view, "agent-long-error");
    EXPECT_EQ(text.verticalScrollBar()->value(), 0) << "the first line shows";
    EXPECT_GT(text.verticalScrollBar()->maximum(), 0) << "the rest scrolls";
    EXPECT_GE(text.height(), 2 * text.fontMetrics().lineSpacing());

    const auto conversation = agent().conversationHistory;
    QTest::mouseClick(chat().errorHideButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(banner.isVisible());
    EXPECT_EQ(agent().conversationHistory, conversation);

    // The same refusal again is a new error: the banner is back.
    service.answer(refusal);
    ask(QStringLiteral("もう一度"));
    ASSERT_TRUE(settles());
    EXPECT_TRUE(testing::eventually([&] { return banner.isVisible(); }, true));
    EXPECT_EQ(agent().conversationHistory.size(), conversation.size() + 2);
}

// A reply with a thousand tool calls: their results reach the store as a thousand actions,
// here all between two passes of the event loop, as a fast batch does. The view draws once
// for them and builds only the rows it shows, not a row per result.
TEST_F(AgentViewServiceTest, AThousandToolResultsBuildOnlyTheShownRows) {
    constexpr std::size_t count = 1000;
    json calls = json::array();
    for (std::size_t i = 0; i < count; ++i) {
        calls.push_back({{"id", "call_" + std::to_string(i)},
                         {"type", "function"},
                         {"function", {{"name", "get_tasks"}, {"arguments", "{}"}}}});
    }
    const json reply = {
        {"choices", {{{"message", {{"role", "assistant"}, {"content", nullptr}, {"tool_calls", calls}}}}}}};
    service.answer(Reply::json(200, reply.dump()));
    service.answer(Reply::json(200, assistantSays("千件を確かめました。")));
    tools.add("get_tasks", tools.gated("タスクはありません"));
    open();

    ask(QStringLiteral("全部確かめて"));
    ASSERT_TRUE(testing::eventually([&] { return agent().pendingToolExecutionCount; }, int(count)));
    ASSERT_TRUE(testing::eventually([&] { return chat().rows().size(); }, std::size_t(2)))
        << "the question and the calls";
    // The event loop stands still while every result is sent: the tools run and report
    // until no effect is at work any more.
    tools.openGate();
    ASSERT_TRUE(activity->waitUntilIdle(60s));
    RowsBuilt built(*chat().messageList()->widget());
    ASSERT_TRUE(settles());
    ASSERT_TRUE(testing::eventually([&] { return chat().rows().back()->message().content; },
                                    std::optional<std::string>("千件を確かめました。")));
    EXPECT_EQ(agent().conversationHistory.size(), count + 3);
    EXPECT_EQ(chat().rows().size(), AgentView::pageSize);
    // The shown window once for the results, and the final answer.
    EXPECT_GE(built.count, int(AgentView::pageSize));
    EXPECT_LE(built.count, int(AgentView::pageSize) + 1);
}

}  // namespace
}  // namespace tavlen
