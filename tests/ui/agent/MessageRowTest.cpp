// The rows of the chat on their own, driven like a user would: the folding of long texts,
// copying, the tool rows and the choice buttons with their free-text answer.
#include "ui/AssistiveTool.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/WidgetSnapshot.h"
#include "ui/agent/ChatRowHandler.h"
#include "ui/agent/ChatStyle.h"
#include "ui/agent/CustomAnswerRow.h"
#include "ui/agent/MessageContentView.h"
#include "ui/agent/MessageRow.h"
#include "ui/agent/MessageTextBlock.h"
#include "ui/agent/MessageTextFold.h"
#include "ui/agent/SuggestionsView.h"
#include "ui/agent/ToolResultRow.h"
#include "ui/agent/WrappingTextLabel.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace tavlen {
namespace {

using Suggestion = AgentMessage::Suggestion;
using SType = Suggestion::SuggestionType;

// What the rows asked of their view, in order.
struct RecordingHandler : ChatRowHandler {
    // Each callback appends one entry, so a test compares the whole sequence at once: a missing,
    // extra or repeated request from a row shows up as a difference in this vector.
    std::vector<std::string> calls;
    // Holds the last text passed to customAnswerEdited exactly as given, so a test can check that
    // leading spaces and ideographic spaces survive untrimmed.
    QString customText;
    // Records the index the row was built with, not a position in any list: a row constructed with
    // index 7 reports "toggle 7".
    void toggleExpanded(std::size_t index) override { calls.push_back("toggle " + std::to_string(index)); }
    // Taps are recorded by suggestion id rather than by button label, so "Beta" appears as "tap
    // choice:b".
    void suggestionTapped(const Suggestion& s) override { calls.push_back("tap " + s.id); }
    void customAnswerOpened() override { calls.push_back("open"); }
    // Stores the text before recording it, so after a dictated replacement both customText and the
    // last call hold the same string.
    void customAnswerEdited(const QString& text) override {
        customText = text;
        calls.push_back("edit " + text.toStdString());
    }
    void customAnswerSubmitted() override { calls.push_back("submit"); }
    void customAnswerCancelled() override { calls.push_back("cancel"); }
};

// Concatenates the piece the given number of times; zero times gives an empty string. A multibyte
// piece such as "あ" counts in bytes here, so 501 copies are 1503 bytes but 501 visible characters.
std::string repeated(const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

// Only role and content are set; every other field of the message keeps its default.
AgentMessage message(std::string role, std::string content) {
    AgentMessage m;
    m.role = std::move(role);
    m.content = std::move(content);
    return m;
}

// A row in a window of the popup's width, laid out and shown.
struct Shown {
    // The layout reparents the row into this window, so a row created with new and handed to Shown
    // is destroyed along with the Shown at the end of its scope.
    QWidget window;
    // The default width of 368 matches the width that ScrolledPrompt also uses for its list.
    explicit Shown(QWidget* row, int width = 368) {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(row);
        // The stretch takes up the leftover height so the row keeps its own height at the top
        // instead of being stretched to fill 2000 pixels.
        layout->addStretch();
        // The tall window leaves room for rows taller than the screen, so measured heights are
        // never clipped by the window.
        window.resize(width, 2000);
        window.show();
        // One pass of the event loop lets the show and the layout finish before tests read
        // geometry or visibility.
        QApplication::processEvents();
    }
};

// An assistant text is long from 501 visible characters on; texts of the user and tool roles never
// fold, however long they are.
TEST(MessageTextFoldTest, CountsWhatTheUserSeesAndCutsWhatIsLong) {
    const std::string accent = "e\xCC\x81";  // "e" and a combining acute: one character
    struct Case {
        const char* what;
        std::string content;
        std::string role;
        bool isLong;
    };
    // The 500/501 pairs pin the exact boundary, and the accented pairs show that a letter with its
    // combining mark counts once: 501 such letters are 1002 code points but still count as 501.
    const std::vector<Case> cases{
        {"500 characters", repeated("a", 500), "assistant", false},
        {"501 characters", repeated("a", 501), "assistant", true},
        {"500 accented letters, 1000 code points", repeated(accent, 500), "assistant", false},
        {"501 accented letters", repeated(accent, 501), "assistant", true},
        {"a long user text", repeated("a", 2000), "user", false},
        {"a long tool text", repeated("a", 2000), "tool", false},
    };
    // The trailing what names the failing case in the gtest output.
    for (const auto& c : cases) EXPECT_EQ(MessageTextFold::isLong(c.content, c.role), c.isLong) << c.what;

    // A folded text keeps 200 visible characters and then "...", and it never separates a
    // combining accent from its letter.
    EXPECT_EQ(MessageTextFold::shownText(repeated(accent, 501), true), repeated(accent, 200) + "...");
    EXPECT_EQ(MessageTextFold::shownText(repeated("a", 2000), false), repeated("a", 2000));
    // 1 << 20 gives 1,048,576 characters. Even unfolded, the shown text is cut at layoutLimit with
    // "..." added, so the label never lays out a megabyte.
    const std::string megabyte = repeated("x", 1 << 20);
    EXPECT_EQ(MessageTextFold::shownText(megabyte, false),
              repeated("x", MessageTextFold::layoutLimit) + "...");
}

// The row only asks its handler to toggle; what it shows comes from refresh, so the test drives
// both halves the way the chat view would.
TEST(MessageRowTest, ALongAnswerOpensAndFoldsAndCopiesWhole) {
    RecordingHandler handler;
    const std::string answer = repeated("あ", 501);
    // Index 7 is arbitrary; it only has to come back in the toggle request.
    auto* row = new MessageRow(message("assistant", answer), 7, handler);
    Shown shown(row);
    auto* content = row->content();
    ASSERT_NE(content, nullptr);
    ASSERT_NE(content->foldButton(), nullptr);
    EXPECT_EQ(content->textBlock()->text().toStdString(), repeated("あ", 200) + "...");
    EXPECT_EQ(content->foldButton()->text(), QStringLiteral("全文を表示"));

    // The click alone leaves the text folded: it only records a toggle request, and the expansion
    // appears at the next refresh.
    QTest::mouseClick(content->foldButton(), Qt::LeftButton);
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"toggle 7"}));
    // refresh takes the expanded flag, the suggestion context and the shared free-text answer;
    // empty values here mean no prompt and no typed answer.
    row->refresh(true, {}, {});
    EXPECT_EQ(content->textBlock()->text().toStdString(), answer);
    EXPECT_EQ(content->foldButton()->text(), QStringLiteral("折り畳む"));
    // Refreshing with false folds the text again to the same 200 characters and "...".
    row->refresh(false, {}, {});
    EXPECT_EQ(content->textBlock()->text().toStdString(), repeated("あ", 200) + "...");

    // The clipboard is seeded with other text so that the following check proves the copy action
    // actually wrote to it.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    // Copying gives the whole answer even while only the folded text is shown.
    content->textBlock()->copyAction()->trigger();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), answer);
    EXPECT_EQ(content->textBlock()->copyAction()->text(), QStringLiteral("コピー"));
    // With ActionsContextMenu, a right click lists the block's actions, so the copy entry is
    // reachable from the context menu.
    EXPECT_EQ(content->textBlock()->contextMenuPolicy(), Qt::ActionsContextMenu);
}

TEST(MessageRowTest, TextsUpToTheLimitAndOfOtherRolesShowWhole) {
    RecordingHandler handler;
    for (const auto& [role, content] : std::vector<std::pair<std::string, std::string>>{
             {"assistant", repeated("a", 500)}, {"user", repeated("u", 2000)}}) {
        // Each Shown is destroyed at the end of its iteration, which deletes that iteration's row
        // before the next one is built.
        auto* row = new MessageRow(message(role, content), 0, handler);
        Shown shown(row);
        EXPECT_EQ(row->content()->foldButton(), nullptr) << role;
        EXPECT_EQ(row->content()->textBlock()->text().toStdString(), content) << role;
    }
    // An empty text shows no card, only the role.
    const auto empty = std::make_unique<MessageRow>(message("assistant", ""), 0, handler);
    EXPECT_EQ(empty->content(), nullptr);
}

TEST(MessageRowTest, AMegabyteOnOneLineStaysInTheRowAndCopiesWhole) {
    RecordingHandler handler;
    // 16 characters times 65,536 repetitions is one megabyte with no space where the line could
    // break.
    const std::string line = repeated("0123456789abcdef", 1 << 16);  // one megabyte, no space
    for (const std::string role : {"user", "assistant"}) {
        auto* row = new MessageRow(message(role, line), 0, handler);
        Shown shown(row, 368);
        // Opened, the answer still lays out no more than the bound.
        row->refresh(true, {}, {});
        QApplication::processEvents();
        auto* block = row->content()->textBlock();
        // The +3 leaves room for the "..." that is appended after layoutLimit characters.
        EXPECT_LE(block->text().size(), qsizetype(MessageTextFold::layoutLimit + 3)) << role;
        // The block's right edge is mapped into window coordinates; staying at or below 368 means
        // the line did not widen the row past the window.
        EXPECT_LE(block->mapTo(&shown.window, QPoint(block->width(), 0)).x(), 368) << role;
        // More than five line heights shows that the unbroken line was wrapped rather than cut to
        // a single line.
        EXPECT_GT(block->height(), 5 * block->fontMetrics().height()) << role << ": the line wraps";
        block->copyAction()->trigger();
        // Sizes are compared instead of contents; since the line is all ASCII, the QString length
        // equals the byte count of the original.
        EXPECT_EQ(QApplication::clipboard()->text().size(), qsizetype(line.size())) << role;
    }
}

TEST(MessageRowTest, ToolRowsShowNamesAndFoldedResultsButNotChoices) {
    RecordingHandler handler;
    AgentMessage calls;
    calls.role = "assistant";
    calls.content = "hidden text";
    // As a tool-call row, it shows a label per call instead of the message content, so "hidden
    // text" must not appear among the labels.
    calls.messageType = AgentMessage::MessageType::toolCall;
    // present_choices sits between the other two calls, which checks both that it is left out and
    // that the remaining labels keep their order.
    calls.toolCalls = std::vector<ToolCall>{{"c1", "function", {"add_task", "{}"}},
                                            {"c2", "function", {"present_choices", "{}"}},
                                            {"c3", "function", {"get_tasks", "{}"}}};
    auto* callRow = new MessageRow(calls, 0, handler);
    Shown shownCalls(callRow);
    QStringList texts;
    // Only labels with non-empty text are kept, because the row may also hold labels without text.
    for (auto* label : callRow->findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) texts << label->text();
    }
    EXPECT_EQ(texts, (QStringList{QStringLiteral("ツール呼び出し: add_task"), QStringLiteral("ツール呼び出し: get_tasks")}));

    // A first short line followed by 5000 characters gives a result far taller than the cap
    // checked below.
    AgentMessage result = message("tool", "line\n" + repeated("r", 5000));
    result.messageType = AgentMessage::MessageType::toolResult;
    auto* resultRow = new MessageRow(result, 1, handler);
    Shown shownResult(resultRow);
    auto* folded = resultRow->toolResult();
    ASSERT_NE(folded, nullptr);
    EXPECT_EQ(folded->disclosure()->text(), QStringLiteral("ツール実行完了"));
    // The result text starts hidden behind its disclosure button.
    EXPECT_FALSE(folded->resultText()->isVisible());
    // Pressing Space on the disclosure opens it, which covers the keyboard path rather than the
    // mouse.
    QTest::keyClick(folded->disclosure(), Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_TRUE(folded->resultText()->isVisible());
    // Even opened, the 5000-character result is held to at most 150 pixels of height.
    EXPECT_LE(folded->resultText()->height(), 150);

    // A tool result that holds a selected list is the answer to a choice prompt, and the test
    // expects no folded result row for it.
    AgentMessage answer = message("tool", R"({"selected":["a"]})");
    answer.messageType = AgentMessage::MessageType::toolResult;
    // These rows are temporaries that are never shown; the check is only on what the constructor
    // decided to build.
    EXPECT_EQ(MessageRow(answer, 2, handler).toolResult(), nullptr);
    AgentMessage empty;
    empty.role = "tool";
    empty.messageType = AgentMessage::MessageType::toolResult;
    // An empty tool result still gets a folded result row.
    EXPECT_NE(MessageRow(empty, 3, handler).toolResult(), nullptr);
}

// A reply that calls many tools (a thousand, say): its rows come a bounded number per pass
// of the event loop, in the calls' order, so that the popup answers in between.
TEST(MessageRowTest, ManyToolCallsAreBuiltAFewPerPassInTheirOrder) {
    RecordingHandler handler;
    AgentMessage calls;
    calls.role = "assistant";
    calls.messageType = AgentMessage::MessageType::toolCall;
    // toolCalls is engaged but empty so that the loop below can push through it.
    calls.toolCalls = std::vector<ToolCall>{};
    QStringList expected;
    // Three full batches plus seven more rows means the last pass builds fewer rows than a full
    // batch.
    const std::size_t count = 3 * MessageRow::toolCallRowsPerPass + 7;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string name = "tool_" + std::to_string(i);
        calls.toolCalls->push_back({"call_" + std::to_string(i), "function", {name, "{}"}});
        expected << QStringLiteral("ツール呼び出し: ") + QString::fromStdString(name);
    }
    auto* row = new MessageRow(calls, 0, handler);
    // The labels are collected again on each call, because rows keep being added between passes of
    // the event loop.
    const auto shownTexts = [&] {
        QStringList texts;
        for (auto* label : row->findChildren<QLabel*>()) {
            if (!label->text().isEmpty()) texts << label->text();
        }
        return texts;
    };
    // Before any pass of the event loop, and before the row is shown, the constructor has built
    // exactly one batch.
    EXPECT_EQ(shownTexts().size(), qsizetype(MessageRow::toolCallRowsPerPass));
    Shown shown(row);
    // At most ten passes are allowed, which is more than the batches needed; the bound keeps a row
    // that stops building from hanging the test.
    for (int pass = 0; pass < 10 && shownTexts().size() < expected.size(); ++pass) {
        const auto before = shownTexts().size();
        QApplication::processEvents();
        // No single pass may add more than one batch of rows.
        EXPECT_LE(shownTexts().size() - before, qsizetype(MessageRow::toolCallRowsPerPass));
    }
    // The full list, compared as a whole, checks that the rows appear in the order of the calls.
    EXPECT_EQ(shownTexts(), expected);
}

TEST(MessageRowTest, EverySymbolOfTheChatIsDrawn) {
    // Each symbol must be known to Symbols and must render a non-null 16-pixel image when tinted
    // white.
    for (const char* name : {"trash", "sparkles", "paperplane.fill", "exclamationmark.triangle.fill", "xmark.circle.fill",
                             "person.circle", "wrench.and.screwdriver", "checkmark.circle.fill", "checkmark.square.fill",
                             "square", "pencil", "chevron.up", "chevron.down"}) {
        EXPECT_TRUE(Symbols::exists(QString::fromUtf8(name))) << name;
        EXPECT_FALSE(Symbols::pixmap(QString::fromUtf8(name), 16, Qt::white).toImage().isNull()) << name;
    }
}

TEST(MessageRowTest, RoleLabels) {
    EXPECT_EQ(MessageRow::roleLabel("user"), QStringLiteral("あなた"));
    EXPECT_EQ(MessageRow::roleLabel("assistant"), QStringLiteral("AIアシスタント"));
    EXPECT_EQ(MessageRow::roleLabel("tool"), QStringLiteral("ツール実行結果"));
    // A role with no label of its own is shown under its own name.
    EXPECT_EQ(MessageRow::roleLabel("system"), QStringLiteral("system"));
}

// Every button of a grid, in the order of its suggestions.
std::vector<QPushButton*> buttonsOf(SuggestionsView& grid) {
    // The buttons are fetched by index through button(i), which keeps the order of the suggestions
    // rather than the order of findChildren.
    std::vector<QPushButton*> buttons;
    for (std::size_t i = 0; i < grid.buttonCount(); ++i) buttons.push_back(grid.button(i));
    return buttons;
}

AgentMessage prompt(SType type) {
    // The two choices share the given type; only a multiple choice adds the confirm action, so the
    // confirm button is index 2 when it is present.
    AgentMessage m = message("assistant", "どれにしますか？");
    std::vector<Suggestion> s{{"choice:a", "Alpha", type}, {"choice:b", "Beta", type}};
    if (type == SType::multiple) s.push_back({"choice_confirm", "決定", SType::action});
    m.suggestions = s;
    return m;
}

SuggestionContext waiting(std::set<std::string> selected = {}) {
    // This is the state of a prompt that waits for its answer, with a free-text answer allowed;
    // the selected ids name the ticked choices.
    SuggestionContext c;
    c.isActive = true;
    c.hasPendingChoice = true;
    c.allowCustom = true;
    c.customPlaceholder = "その他の内容を入力...";
    // The tests pass "b" to tick the suggestion "choice:b", so the ids used here omit the
    // "choice:" prefix.
    c.selectedIds = std::move(selected);
    return c;
}

TEST(SuggestionsTest, ASingleChoiceAnswersWithItsIdentifier) {
    RecordingHandler handler;
    auto* row = new MessageRow(prompt(SType::single), 4, handler);
    Shown shown(row);
    // The row is refreshed with a waiting context before the grid is inspected.
    row->refresh(false, waiting(), {});
    QApplication::processEvents();
    auto* grid = row->suggestions();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->buttonCount(), 2u);
    EXPECT_EQ(grid->button(0)->text(), QStringLiteral("Alpha"));
    // A single choice answers at once, so its buttons cannot be checked.
    EXPECT_FALSE(grid->button(0)->isCheckable());
    EXPECT_TRUE(grid->customAnswerButton()->isVisible());
    QTest::mouseClick(grid->button(1), Qt::LeftButton);
    // Space on the free-text button reports that the free-text answer was opened, just as a tap
    // would.
    QTest::keyClick(grid->customAnswerButton(), Qt::Key_Space);
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"tap choice:b", "open"}));
}

TEST(SuggestionsTest, WhenTheButtonsCanBeUsed) {
    RecordingHandler handler;
    auto* row = new MessageRow(prompt(SType::single), 4, handler);
    Shown shown(row);
    struct Case {
        const char* what;
        SuggestionContext context;
        bool enabled;
        bool other;
    };
    // A prompt that is no longer the active one disables its buttons and hides the free-text
    // button.
    SuggestionContext older = waiting();
    older.isActive = false;
    SuggestionContext processing = waiting();
    // While processing, the buttons are disabled but the free-text button stays visible.
    processing.isProcessing = true;
    SuggestionContext answered;  // no choice waits: the buttons stay, the other answer goes
    answered.isActive = true;
    // With allowCustom off, the choices stay enabled but the free-text button is hidden.
    SuggestionContext closed = waiting();
    closed.allowCustom = false;
    for (const auto& c : std::vector<Case>{{"waiting", waiting(), true, true},
                                           {"an older prompt", older, false, false},
                                           {"while processing", processing, false, true},
                                           {"answered", answered, true, false},
                                           {"no free text", closed, true, false}}) {
        // The same row is refreshed for every case in turn, so each context must fully replace
        // whatever the previous case left.
        row->refresh(false, c.context, {});
        QApplication::processEvents();
        EXPECT_EQ(row->suggestions()->button(0)->isEnabled(), c.enabled) << c.what;
        EXPECT_EQ(row->suggestions()->customAnswerButton()->isVisible(), c.other) << c.what;
    }
}

TEST(SuggestionsTest, AMultipleChoiceTicksByStateAndConfirmsOnceOneIsTicked) {
    RecordingHandler handler;
    auto* row = new MessageRow(prompt(SType::multiple), 2, handler);
    Shown shown(row);
    row->refresh(false, waiting(), {});
    QApplication::processEvents();
    auto buttons = buttonsOf(*row->suggestions());
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_TRUE(buttons[0]->isCheckable());
    // The confirm button stays disabled until at least one choice is ticked.
    EXPECT_FALSE(buttons[2]->isEnabled()) << "nothing ticked yet";

    QTest::mouseClick(buttons[1], Qt::LeftButton);
    // A click only sends the tap; the tick itself appears only when a refresh carries the
    // selection.
    EXPECT_FALSE(buttons[1]->isChecked()) << "the tick waits for the state";
    // Passing {"b"} ticks the second button and leaves the first one unticked.
    row->refresh(false, waiting({"b"}), {});
    QApplication::processEvents();
    EXPECT_FALSE(buttons[0]->isChecked());
    EXPECT_TRUE(buttons[1]->isChecked());
    EXPECT_TRUE(buttons[2]->isEnabled());
    // With one choice ticked, the confirm button is enabled and its tap reaches the handler.
    QTest::mouseClick(buttons[2], Qt::LeftButton);
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"tap choice:b", "tap choice_confirm"}));
}

// A tick box of a multiple choice asks the same of the view whichever way it is ticked,
// and showing the state asks nothing.
TEST(SuggestionsTest, ATickBoxIsTickedByMouseKeysAndAScreenReader) {
    RecordingHandler handler;
    auto* row = new MessageRow(prompt(SType::multiple), 2, handler);
    Shown shown(row);
    row->refresh(false, waiting(), {});
    QApplication::processEvents();
    QPushButton* box = row->suggestions()->button(1);
    // The three ways are a mouse click, the Space key and the accessibility toggle action; each
    // must lead to the same single tap.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"mouse", [&] { QTest::mouseClick(box, Qt::LeftButton); }},
        {"Space", [&] { QTest::keyClick(box, Qt::Key_Space); }},
        {"toggle", [&] { EXPECT_TRUE(testing::performAction(*box, QAccessibleActionInterface::toggleAction())); }},
    };
    for (const auto& [way, tick] : ways) {
        SCOPED_TRACE(way);
        // Calls are cleared for each way, so each one is checked on its own.
        handler.calls.clear();
        tick();
        EXPECT_EQ(handler.calls, std::vector<std::string>{"tap choice:b"});
        EXPECT_FALSE(box->isChecked()) << "the tick waits for the state";
        // Ticking and then unticking through refresh changes the check state without adding a call
        // to the handler.
        row->refresh(false, waiting({"b"}), {});
        EXPECT_TRUE(box->isChecked());
        row->refresh(false, waiting(), {});
        EXPECT_FALSE(box->isChecked());
        EXPECT_EQ(handler.calls, std::vector<std::string>{"tap choice:b"}) << "showing the state asks nothing";
    }
}

// A round corner shows what lies behind the button; a square one its fill, as the edge does.
// Drawn within its window, as on screen: a grab of the button alone fills its whole rectangle
// with the style sheet's background first.
bool cornersAreRound(QPushButton& button) {
    // The grab is taken from the window, not from the button alone, so the corner pixel shows
    // whatever lies behind the button.
    QWidget* window = button.window();
    const QImage image = window->grab(QRect(button.mapTo(window, QPoint(0, 0)), button.size())).toImage();
    // The sample positions are scaled by the device pixel ratio so they land on the same spot on
    // high-DPI screens.
    const qreal ratio = image.devicePixelRatio();
    // The corner pixel is compared with a pixel on the top edge at the middle, one device pixel
    // down; a square corner would have the same fill in both places.
    return image.pixelColor(0, 0) != image.pixelColor(int(button.width() / 2 * ratio), int(ratio));
}

// Cells with a symbol and cells without one ("決定", the choices of a single choice) are
// drawn alike, whatever their fill.
TEST(SuggestionsTest, EveryButtonOfTheGridHasRoundCorners) {
    SuggestionContext older = waiting();
    older.isActive = false;
    struct Case {
        const char* what;
        SType type;
        SuggestionContext context;
    };
    // The cases cover cells with and without a tick symbol, a filled confirm button, and a prompt
    // that is no longer active.
    for (const auto& c : std::vector<Case>{{"single", SType::single, waiting()},
                                           {"multiple, nothing ticked", SType::multiple, waiting()},
                                           {"multiple, the confirm button filled", SType::multiple, waiting({"b"})},
                                           {"an older prompt", SType::multiple, older}}) {
        RecordingHandler handler;
        auto* row = new MessageRow(prompt(c.type), 1, handler);
        Shown shown(row);
        row->refresh(false, c.context, {});
        QApplication::processEvents();
        // The free-text button is checked together with the choice cells.
        std::vector<QPushButton*> cells = buttonsOf(*row->suggestions());
        cells.push_back(row->suggestions()->customAnswerButton());
        for (auto* cell : cells) {
            // Hidden cells are skipped, such as the free-text button of an older prompt.
            if (!cell->isVisible()) continue;
            EXPECT_TRUE(cornersAreRound(*cell)) << c.what << ": " << cell->text().toStdString();
        }
    }
}

// Each fill as drawn over what lies behind the grid.
TEST(SuggestionsTest, AButtonIsFilledByItsKindAndState) {
    SuggestionContext olderTicked = waiting({"a"});
    olderTicked.isActive = false;
    const QColor accent = ChatStyle::accent();
    // An unticked box is expected to be the secondary text colour faded to 0.2.
    const QColor plain = ChatStyle::faded(Theme::secondaryText(), 0.2);
    struct Case {
        const char* what;
        SuggestionContext context;
        std::size_t button;
        QColor fill;
    };
    for (const auto& c : std::vector<Case>{{"a box not ticked", waiting(), 0, plain},
                                           {"a ticked box", waiting({"a"}), 0, ChatStyle::faded(accent, 0.15)},
                                           {"confirm, nothing ticked", waiting(), 2,
                                            ChatStyle::faded(Theme::secondaryText(), 0.3)},
                                           {"confirm, one ticked", waiting({"a"}), 2, accent},
                                           {"confirm of an older prompt", olderTicked, 2, accent}}) {
        SCOPED_TRACE(c.what);
        RecordingHandler handler;
        auto* row = new MessageRow(prompt(SType::multiple), 1, handler);
        Shown shown(row);
        // The row first goes through a context with no choice waiting, so the fill checked is the
        // one left after a change of state, not only the first one drawn.
        row->refresh(false, SuggestionContext{}, {});
        row->refresh(false, c.context, {});
        QApplication::processEvents();
        QPushButton* button = row->suggestions()->button(c.button);
        // The whole window is grabbed so that the pixel behind the button and the button's fill
        // come from the same image.
        const QImage image = shown.window.grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        const auto pixel = [&](QPoint at) { return image.pixelColor(int(at.x() * ratio), int(at.y() * ratio)); };
        const QPoint origin = button->mapTo(&shown.window, QPoint(0, 0));
        // Three pixels above the middle of the button lies outside it, which shows what is behind
        // the grid.
        const QColor behind = pixel(origin + QPoint(button->width() / 2, -3));
        // Four pixels in from the left edge at mid height is inside the button and clear of its
        // rounded corners.
        const QColor drawn = pixel(origin + QPoint(4, button->height() / 2));
        const auto over = [&](auto channel) {
            // This is source-over blending: for a fill of alpha 0.2 and red 1.0 over a black
            // background, the expected red is 1.0×0.2 + 0×0.8 = 0.2.
            return channel(c.fill) * c.fill.alphaF() + channel(behind) * (1 - c.fill.alphaF());
        };
        // The tolerance of 0.02 absorbs rounding to 8-bit colour channels.
        EXPECT_NEAR(drawn.redF(), over([](const QColor& q) { return q.redF(); }), 0.02);
        EXPECT_NEAR(drawn.greenF(), over([](const QColor& q) { return q.greenF(); }), 0.02);
        EXPECT_NEAR(drawn.blueF(), over([](const QColor& q) { return q.blueF(); }), 0.02);
    }
}

// A prompt of many choices in a list of the popup's size, as the chat shows it.
struct ScrolledPrompt {
    RecordingHandler handler;
    QScrollArea list;
    MessageRow* row = nullptr;

    // Builds count multiple choices followed by a confirm action, so there are count + 1
    // suggestion buttons in all.
    explicit ScrolledPrompt(std::size_t count) {
        AgentMessage m = message("assistant", "どれにしますか？");
        std::vector<Suggestion> s;
        for (std::size_t i = 0; i < count; ++i) {
            s.push_back({"choice:" + std::to_string(i), "Choice " + std::to_string(i), SType::multiple});
        }
        s.push_back({"choice_confirm", "決定", SType::action});
        m.suggestions = s;
        row = new MessageRow(std::move(m), 0, handler);
        // A resizable widget follows the viewport's width, and with the horizontal bar off the
        // grid has to wrap within 368 pixels.
        list.setWidgetResizable(true);
        list.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list.setWidget(row);
        list.resize(368, 560);
        // The refresh comes before show, so the grid already exists when the list is first laid
        // out.
        row->refresh(false, waiting(), {});
        list.show();
        QApplication::processEvents();
    }
    // This dereferences suggestions() without a check; every caller uses it only after the refresh
    // in the constructor.
    SuggestionsView& grid() const { return *row->suggestions(); }
    // Only buttons that currently exist as children are counted, which is the measure of how much
    // of the grid has been built.
    std::size_t built() const { return grid().findChildren<QPushButton*>().size(); }
    bool isBuilt(const QString& label) const {
        for (auto* button : grid().findChildren<QPushButton*>()) {
            if (button->text() == label) return true;
        }
        return false;
    }
    QRect inView(QWidget* widget) const {
        // Gives the widget's rectangle in viewport coordinates, so it can be tested against the
        // viewport's own rectangle.
        return QRect(widget->mapTo(list.viewport(), QPoint(0, 0)), widget->size());
    }

    // The numbers of the choices in view, top to bottom and left to right, or nothing when a
    // part of the grid in view has no buttons.
    std::vector<int> choicesInView() const {
        // The parent of the first button is taken as the container of all the cells.
        QWidget* cells = grid().button(0)->parentWidget();
        // Only the part of the grid that lies inside the viewport is considered.
        const QRect gridInView = inView(cells).intersected(list.viewport()->rect());
        std::vector<std::pair<QRect, QString>> shown;
        for (auto* button : cells->findChildren<QPushButton*>()) {
            const QRect at = inView(button);
            if (button->isVisible() && at.intersects(gridInView)) shown.emplace_back(at, button->text());
        }
        // Sorting by top and then by left puts the cells in reading order.
        std::sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) {
            return std::pair(a.first.top(), a.first.left()) < std::pair(b.first.top(), b.first.left());
        });
        std::vector<int> numbers;
        // reached is the lowest pixel covered so far, starting at the top of the grid in view.
        int reached = gridInView.top();
        for (const auto& [at, text] : shown) {
            // A gap larger than the 8 pixels between two rows means part of the grid in view shows
            // no buttons.
            if (at.top() > reached + 8) return {};  // more than the space between two rows
            reached = std::max(reached, at.bottom() + 1);
            // "Choice " is seven characters, so mid(7) gives the number; the confirm button still
            // covers space but adds no number.
            if (text.startsWith(QStringLiteral("Choice "))) numbers.push_back(text.mid(7).toInt());
        }
        // A gap at the bottom of the grid in view also counts as an unbuilt area.
        if (gridInView.bottom() + 1 > reached + 8) return {};
        return numbers;
    }
};

bool oneRun(const std::vector<int>& numbers) {
    for (std::size_t i = 1; i < numbers.size(); ++i) {
        if (numbers[i] != numbers[i - 1] + 1) return false;
    }
    // An empty or short run fails, so at least twenty consecutive choices must be in view.
    return numbers.size() >= 20;
}

// Wherever the list is scrolled, the grid in view shows its choices in order, while the
// buttons built stay few.
TEST(SuggestionsTest, AGridOfManyChoicesShowsWhatIsInViewWithoutBuildingTheRest) {
    ScrolledPrompt prompt(10000);
    QScrollBar* bar = prompt.list.verticalScrollBar();
    // Scrolling back to 0.25 after reaching the end checks that earlier cells are built again.
    for (const double at : {0.0, 0.5, 1.0, 0.25}) {
        SCOPED_TRACE(at);
        bar->setValue(int(bar->maximum() * at));
        // The cells may be built over several passes of the event loop, so the run is polled until
        // it appears.
        EXPECT_TRUE(testing::eventually([&] { return oneRun(prompt.choicesInView()); }, true));
        const auto numbers = prompt.choicesInView();
        ASSERT_FALSE(numbers.empty());
        // At 0.5, for example, the first choice in view must lie between 4500 and 5500.
        EXPECT_NEAR(numbers.front(), 10000 * at, 500);
        // Fewer than 1000 of the 10,001 buttons may exist at any scroll position.
        EXPECT_LT(prompt.built(), 1000u);
    }
}

TEST(SuggestionsTest, TabWalksTheChoicesInOrderAndBringsEachIntoView) {
    ScrolledPrompt prompt(10000);
    prompt.list.activateWindow();
    // Focus and key events only reach the list once its window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&prompt.list));
    struct Case {
        const char* what;
        std::function<QPushButton*()> from;
        Qt::Key key;
        QString to;
    };
    // Each case's button is fetched only when the case runs, after the list has scrolled back to
    // the top.
    const auto choice = [&](std::size_t i) { return [&prompt, i] { return prompt.grid().button(i); }; };
    for (const auto& c : std::vector<Case>{
             {"from the first", choice(0), Qt::Key_Tab, QStringLiteral("Choice 1")},
             {"on to one not built", choice(5000), Qt::Key_Tab, QStringLiteral("Choice 5001")},
             {"back to one not built", choice(5000), Qt::Key_Backtab, QStringLiteral("Choice 4999")},
             {"back past the confirm button that waits for a tick", [&] { return prompt.grid().customAnswerButton(); }, Qt::Key_Backtab,
              QStringLiteral("Choice 9999")},
             {"on past it", choice(9999), Qt::Key_Tab, QStringLiteral("その他")},
         }) {
        SCOPED_TRACE(c.what);
        // Every case starts at the top, so any target far down the list is not built yet.
        prompt.list.verticalScrollBar()->setValue(0);
        QApplication::processEvents();
        // Choice 1 is near the top and may already be built; every other target must not exist
        // before the key press.
        if (c.to.startsWith(QStringLiteral("Choice ")) && c.to != QStringLiteral("Choice 1")) {
            ASSERT_FALSE(prompt.isBuilt(c.to)) << "far from the screen";
        }
        c.from()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), c.key);
        QApplication::processEvents();
        auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->text(), c.to);
        // The focused button lies wholly inside the viewport, which means the list scrolled it
        // into view.
        EXPECT_TRUE(prompt.list.viewport()->rect().contains(prompt.inView(focused)));
        auto* control = QAccessible::queryAccessibleInterface(focused);
        ASSERT_NE(control, nullptr);
        // Screen readers must see the new focus and the button's label as its accessible name.
        EXPECT_TRUE(control->state().focused);
        EXPECT_EQ(control->text(QAccessible::Name), c.to);
    }
}

TEST(SuggestionsTest, TheFreeTextRowSendsOnlyATextThatIsNotBlank) {
    RecordingHandler handler;
    auto* row = new MessageRow(prompt(SType::single), 0, handler);
    Shown shown(row);
    SuggestionContext typing = waiting();
    // In custom input mode, the answer row is shown and the choice buttons are hidden.
    typing.isCustomInputMode = true;
    row->refresh(false, typing, {});
    QApplication::processEvents();
    auto* answer = row->suggestions()->customAnswerRow();
    EXPECT_TRUE(answer->isVisible());
    EXPECT_FALSE(row->suggestions()->button(0)->isVisible());
    EXPECT_EQ(answer->field()->placeholderText(), QStringLiteral("その他の内容を入力..."));

    QTest::keyClick(answer->field(), Qt::Key_Space);
    // The ideographic space is sent as text with Key_unknown, because there is no Qt key for it.
    QTest::sendKeyEvent(QTest::Click, answer->field(), Qt::Key_unknown, QStringLiteral("\u3000"), Qt::NoModifier);
    QTest::keyClick(answer->field(), Qt::Key_Space);
    EXPECT_FALSE(answer->sendButton()->isEnabled()) << "spaces only, ideographic space too";
    QTest::keyClick(answer->field(), Qt::Key_Return);
    // Return with a blank text sends nothing.
    EXPECT_EQ(std::count(handler.calls.begin(), handler.calls.end(), "submit"), 0);

    QTest::keyClicks(answer->field(), QStringLiteral("x"));
    EXPECT_TRUE(answer->sendButton()->isEnabled());
    QTest::keyClick(answer->field(), Qt::Key_Return);
    EXPECT_EQ(handler.calls.back(), "submit");
    // The text reaches the handler untrimmed, including its leading spaces.
    EXPECT_EQ(handler.customText, QStringLiteral(" \u3000 x")) << "sent as typed";

    // The text lives in the view: another row shows what this one typed.
    row->refresh(false, typing, QStringLiteral("shared"));
    EXPECT_EQ(answer->field()->text(), QStringLiteral("shared"));
    // Setting the field from refresh does not echo back as an edit.
    EXPECT_EQ(handler.calls.back(), "submit") << "showing the text asks nothing";

    // Dictation sets the whole text without typing it.
    ASSERT_TRUE(testing::replaceText(*answer->field(), QStringLiteral("口述した答え")));
    EXPECT_EQ(handler.calls.back(), "edit 口述した答え");
    EXPECT_TRUE(answer->sendButton()->isEnabled());
    // The view's shared text is restored before the processing checks.
    row->refresh(false, typing, QStringLiteral("shared"));

    typing.isProcessing = true;
    // While processing, both the field and the send button are disabled.
    row->refresh(false, typing, QStringLiteral("shared"));
    EXPECT_FALSE(answer->field()->isEnabled());
    EXPECT_FALSE(answer->sendButton()->isEnabled());

    typing.isProcessing = false;
    row->refresh(false, typing, QStringLiteral("shared"));
    // The pending layout is applied before the cancel button is clicked.
    QApplication::processEvents();
    QTest::mouseClick(answer->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(handler.calls.back(), "cancel");
}

}  // namespace
}  // namespace tavlen
