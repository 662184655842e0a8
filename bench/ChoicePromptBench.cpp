// A choice prompt of the assistant with many choices, as the chat shows it: the message row
// in a scrolled list of the popup's size, its end in view as after a new message.
// Shown: the row built, laid out and its visible part painted. Ticked: one tick box ticked
// by the assistant's state and painted again. Each with 10,000 choices against 10 and
// against 100, which fill the list's view as 10,000 do, in the same run; and the heap
// that a shown prompt holds, as the same ratio.
#include "BenchRatios.h"

#include "ui/Theme.h"
#include "ui/agent/ChatRowHandler.h"
#include "ui/agent/MessageRow.h"
#include "ui/agent/SuggestionContext.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace tavlen;
using SType = AgentMessage::Suggestion::SuggestionType;

struct IgnoringHandler : ChatRowHandler {
    void toggleExpanded(std::size_t) override {}
    void suggestionTapped(const AgentMessage::Suggestion&) override {}
    void customAnswerOpened() override {}
    void customAnswerEdited(const QString&) override {}
    void customAnswerSubmitted() override {}
    void customAnswerCancelled() override {}
};

AgentMessage promptOf(std::size_t count) {
    AgentMessage message{.role = "assistant", .content = "どれを今日やりますか？"};
    std::vector<AgentMessage::Suggestion> suggestions;
    for (std::size_t i = 0; i < count; ++i) {
        suggestions.push_back({"choice:" + std::to_string(i), "タスク " + std::to_string(i), SType::multiple});
    }
    suggestions.push_back({"choice_confirm", "決定", SType::action});
    message.suggestions = std::move(suggestions);
    return message;
}

SuggestionContext waiting(std::set<std::string> selected) {
    SuggestionContext context;
    context.isActive = true;
    context.hasPendingChoice = true;
    context.allowCustom = true;
    context.selectedIds = std::move(selected);
    return context;
}

void settle() {
    // Twice: work that a pass leaves for the next one is done too.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

class ShownPrompt {
public:
    explicit ShownPrompt(std::size_t count) {
        scroll_.setWidgetResizable(true);
        scroll_.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        row_ = new MessageRow(promptOf(count), 0, handler_);
        scroll_.setWidget(row_);
        scroll_.resize(400, 560);
        row_->refresh(false, waiting({}), {});
        scroll_.show();
        settle();
        scroll_.verticalScrollBar()->setValue(scroll_.verticalScrollBar()->maximum());
        paint();
    }

    void tick(const std::string& id, bool on) {
        row_->refresh(false, waiting(on ? std::set<std::string>{id} : std::set<std::string>{}), {});
        paint();
    }

    void paint() {
        settle();
        benchmark::DoNotOptimize(scroll_.viewport()->grab());
    }

private:
    IgnoringHandler handler_;
    QScrollArea scroll_;
    MessageRow* row_ = nullptr;
};

void BM_Shown(benchmark::State& bench, std::size_t count) {
    for (auto _ : bench) {
        ShownPrompt prompt(count);
        benchmark::DoNotOptimize(prompt);
    }
}

void BM_Ticked(benchmark::State& bench, std::size_t count) {
    ShownPrompt prompt(count);
    bool on = false;
    const std::string last = std::to_string(count - 1);
    for (auto _ : bench) {
        on = !on;
        prompt.tick(last, on);
    }
}

std::size_t heapInUse() { return mallinfo2().uordblks; }

// The heap that a shown prompt of this many choices holds, after one was shown and put
// away so that the first-time costs (fonts, symbols, style) are not counted.
double heapOfShownPrompt(std::size_t count) {
    { ShownPrompt warm(count); }
    const std::size_t before = heapInUse();
    ShownPrompt prompt(count);
    return static_cast<double>(heapInUse() - before);
}

void registerAll() {
    for (const std::size_t count : {std::size_t{10}, std::size_t{100}, std::size_t{10000}}) {
        const std::string suffix = "/" + std::to_string(count);
        benchmark::RegisterBenchmark(("BM_Shown" + suffix).c_str(), BM_Shown, count)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_Ticked" + suffix).c_str(), BM_Ticked, count)->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    Theme::applyDark(app);
    const double few = heapOfShownPrompt(10);
    const double filling = heapOfShownPrompt(100);
    const double many = heapOfShownPrompt(10000);
    std::printf("heap of a shown prompt: 10 choices %.0f KiB, 100 choices %.0f KiB, 10,000 choices %.0f KiB\n",
                few / 1024, filling / 1024, many / 1024);
    std::printf("ratio heap 10,000 choices / 10 choices: x%.2f\n", many / few);
    std::printf("ratio heap 10,000 choices / 100 choices: x%.2f\n", many / filling);
    registerAll();
    return bench::runWithRatios(argc, argv,
                                {{"BM_Shown/10000", "BM_Shown/10"},
                                 {"BM_Ticked/10000", "BM_Ticked/10"},
                                 {"BM_Shown/10000", "BM_Shown/100", 2},
                                 {"BM_Ticked/10000", "BM_Ticked/100", 2}});
}
