#pragma once

#include "base/StandardDependencies.h"
#include "base/Store.h"
#include "features/app/AppFeature.h"
#include "support/TestDependencies.h"
#include "ui/tasks/TasksView.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QEvent>
#include <QInputMethodEvent>
#include <QTest>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavlen::testing {

// A real application store, its task lists in memory, and the task list's view
// over it, scoped the way the application scopes it. Every action the view sends is
// recorded on its way into the store.
class TasksViewFixture : public ::testing::Test {
protected:
    ScopedTestDependencies dependencies;
    std::unique_ptr<Store<AppFeature>> store;
    std::vector<TasksFeature::Action> sent;
    std::unique_ptr<TasksView> view;

    static TavlenTask task(std::uint64_t n, std::string title, TaskType type = TaskType::todo) {
        TavlenTask t;
        t.id = Uuid::fromInt(n);
        t.title = std::move(title);
        t.type = type;
        return t;
    }

    // `shown` false leaves the view built but never shown, as the popup is at start.
    void open(const std::vector<TavlenTask>& tasks, std::optional<Uuid> focused = std::nullopt,
              const std::string& vaultPath = "", bool shown = true) {
        AppFeature::State state;
        state.tasks.tasks.set(*TaskCollection::fromElements(tasks));
        state.tasks.currentFocusedTaskID = focused;
        state.tasks.obsidianVaultPath.set(vaultPath);
        DependencyValues values(DependencyValues::Context::test);
        values.set<UuidKey>(UuidKey::incrementing());
        store = std::make_unique<Store<AppFeature>>(std::move(state), AppFeature(),
                                                    StoreOptions{nullptr, std::move(values), nullptr});
        view = std::make_unique<TasksView>(store->scope<TasksFeature::State, TasksFeature::Action>(
            [](const AppFeature::State& s) -> const TasksFeature::State& { return s.tasks; },
            [this](TasksFeature::Action action) {
                sent.push_back(action);
                return AppFeature::Action{AppFeature::Tasks{std::move(action)}};
            }));
        view->resize(400, 560);
        if (shown) view->show();
        settle();
    }

    void TearDown() override {
        view.reset();
        settle();
        store.reset();
    }

    // Lets effects finish, their actions arrive, and closed layers go away.
    void settle() {
        if (store && !QTest::qWaitFor([&] { return store->runningEffects() == 0; }, 30000)) {
            ADD_FAILURE() << store->runningEffects() << " effect(s) still running";
        }
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Types `text` the way an input method commits it (key clicks are ASCII only).
    static void commitText(QWidget* field, const QString& text) {
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(field, &event);
    }

    const TasksFeature::State& tasksState() const { return store->state().tasks; }
    TavlenTask stored(std::uint64_t n) const {
        const auto tasks = tasksState().tasks.get();
        const auto* found = tasks.find(Uuid::fromInt(n));
        return found ? *found : TavlenTask{};
    }

    template <class A>
    std::vector<A> sentOf() const {
        std::vector<A> result;
        for (const auto& action : sent) {
            if (const auto* a = std::get_if<A>(&action)) result.push_back(*a);
        }
        return result;
    }
};

}  // namespace tavlen::testing
