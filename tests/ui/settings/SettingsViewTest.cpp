/*
 * Tests the Settings popup over a real root store, with the preferences file in a temporary home
 * and the live Git client. The fixture builds the store with a folder panel that pops paths from a
 * queue, shows the app view on the Settings tab, and settle() waits for effects before each check.
 * Tests drive controls by clicks, keys and accessible actions, then read the preferences file
 * after a bounded flush. One test starts this same binary as a second process that holds the
 * preferences lock. Another test builds a form over a stub store to show that each control sends
 * one action and writes nothing.
 */
#include "base/ChildProcess.h"
#include "base/FileUpdateLock.h"
#include "base/Preferences.h"
#include "base/StandardDependencies.h"
#include "base/Store.h"
#include "clients/FolderPanel.h"
#include "clients/git/GitClient.h"
#include "clients/mcp/MCPClient.h"
#include "clients/openai/OpenAIClient.h"
#include "features/app/AppFeature.h"
#include "support/FakeChatService.h"
#include "support/OutputDrain.h"
#include "support/ReturnsUnblocked.h"
#include "support/TempDir.h"
#include "ui/AssistiveTool.h"
#include "ui/ContentFit.h"
#include "ui/SegmentedPicker.h"
#include "ui/TabsView.h"
#include "ui/Theme.h"
#include "ui/WidgetSnapshot.h"
#include "ui/app/AppView.h"
#include "ui/app/ElidedLabel.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/Stepper.h"

#include <QAccessible>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace tavlen {
namespace {

using nlohmann::json;
using Settings = SettingsFeature;
using Names = std::vector<std::string>;

// The whole popup over a real root store, its preferences in a temporary home, the Git
// client working on them, and a folder panel that answers from a list.
class SettingsViewTest : public ::testing::Test {
protected:
    // Its root holds config/tavlen/preferences.json, the file that writePreferences seeds and
    // preferencesText reads.
    testing::ScopedXdgHome home;
    // Shared with the folder panel made in open(). The panel's callable holds a copy of this
    // pointer, so paths pushed after open() are still seen. Each call takes the front path, and an
    // empty queue answers no folder.
    std::shared_ptr<std::deque<std::filesystem::path>> chosen = std::make_shared<std::deque<std::filesystem::path>>();
    std::unique_ptr<Store<AppFeature>> store;
    std::unique_ptr<AppView> view;

    // The view is built on a scope of the store, so it is destroyed first. settle() then waits for
    // running effects and runs deferred deletes before the store itself goes.
    void TearDown() override {
        view.reset();
        settle();
        store.reset();
        // Later tests start from the dark look of the test program.
        Theme::apply(AppTheme::dark);
    }

    // Must run before settings() or state(), which dereference view and store. Whatever
    // dependencies the caller passes, the folder panel and the live Git client set here replace
    // theirs. The view is shown on the Settings tab and settled, so the first checks see a
    // finished form.
    void open(DependencyValues values = DependencyValues(DependencyValues::Context::test)) {
        values.set<FolderPanel>(FolderPanel{[chosen = chosen](const std::string&) -> std::optional<std::filesystem::path> {
            if (chosen->empty()) return std::nullopt;
            auto next = chosen->front();
            chosen->pop_front();
            return next;
        }});
        values.set<GitClient>(GitClient::liveValue());
        store = std::make_unique<Store<AppFeature>>(AppFeature::State(), AppFeature(),
                                                    StoreOptions{nullptr, std::move(values), nullptr});
        view = std::make_unique<AppView>(store->scoped());
        view->tabs()->setCurrentIndex(TabsView::settings);
        view->show();
        settle();
    }

    SettingsView& settings() const { return *view->settingsView(); }
    const Settings::State& state() const { return store->state().settings; }

    void settle() {
        // store is null before open() and after TearDown resets it; then only events are
        // processed. A timeout adds a failure but the test goes on.
        if (store && !QTest::qWaitFor([&] { return store->runningEffects() == 0; }, 30000)) {
            ADD_FAILURE() << store->runningEffects() << " effect(s) still running";
        }
        QCoreApplication::processEvents();
        // Deferred deletes are sent explicitly, so objects given to deleteLater are gone before
        // the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The file once what waits to be written is there, unless another program holds it.
    std::string preferencesText() const {
        Preferences::standard().flush(std::chrono::steady_clock::now() + std::chrono::milliseconds(200));
        return home.root().read("config/tavlen/preferences.json");
    }
    // Throws on text that is not JSON, so a cut or empty file fails the test with that exception.
    json preferences() const { return json::parse(preferencesText()); }
    void writePreferences(const json& values) const {
        // Written straight to disk, past Preferences::standard(); tests call it before open().
        home.root().write("config/tavlen/preferences.json", values.dump(2));
    }

    // One value for every key the form shows. The durations 500, 0 and 3 lie outside the ranges
    // the steppers keep; the stepper test shows focus held to 1..120 and long break to 5..60.
    static json everyKey() {
        return json::parse(R"({
            "openai_api_key": "sk-secret-key", "openai_base_url": "https://api.openai.com/v1",
            "obsidian_vault_path": "", "openai_model": "gpt-4o", "focus_duration": 500,
            "short_break_duration": 0, "long_break_duration": 3, "app_theme": "Dark",
            "auto_start_next_session": true, "ai_backend": "openai", "mcp_server_command": "",
            "mcp_server_args": "", "git_repo_paths": ""})");
    }

    // A left press and release through QTest, handled like a user's click.
    static void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
};

TEST_F(SettingsViewTest, ShowingTheViewWritesNothingAndTheSteppersShowStoredValuesOutsideTheirRanges) {
    writePreferences(everyKey());
    const auto before = preferencesText();
    open();
    // Byte for byte the same file: opening the form and loading its values wrote nothing.
    EXPECT_EQ(preferencesText(), before);
    EXPECT_EQ(settings().focusStepper()->label()->text(), "Focus: 500 min");
    EXPECT_EQ(settings().shortBreakStepper()->label()->text(), "Short Break: 0 min");
    EXPECT_EQ(settings().longBreakStepper()->label()->text(), "Long Break (3m)");
    // 500 is above the focus maximum, so increase is off; 0 is the short break's lowest, so
    // decrease is off. The values themselves are shown unclamped.
    EXPECT_FALSE(settings().focusStepper()->increaseButton()->isEnabled());
    EXPECT_FALSE(settings().shortBreakStepper()->decreaseButton()->isEnabled());
    // Another holder's change is shown and not written back.
    Preferences::standard().set("openai_model", "gpt-4.1");
    Preferences::standard().set("focus_duration", 0);
    // Lets both changes reach the store and the view before they are read.
    settle();
    EXPECT_EQ(settings().modelField()->text(), "gpt-4.1");
    EXPECT_EQ(settings().focusStepper()->label()->text(), "Focus: 0 min");
    auto expected = everyKey();
    expected["openai_model"] = "gpt-4.1";
    expected["focus_duration"] = 0;
    // The file holds exactly what the two set() calls changed. The view wrote back neither its
    // shown values nor the out-of-range durations.
    EXPECT_EQ(preferences(), expected);
}

// A screen reader's toggle checks a control without a click; the setting follows as it
// does a click.
TEST_F(SettingsViewTest, EveryCheckableControlStoresWhatAScreenReadersToggleSets) {
    writePreferences(everyKey());
    open();
    // Sent through the accessibility layer, so no mouse event reaches the controls.
    const QString toggle = QAccessibleActionInterface::toggleAction();
    struct Case {
        QAbstractButton* control;
        const char* key;
        json stored;
        bool checked;
    };
    // Rows run in order, each starting from what the row before left. Theme segments are 0 System,
    // 1 Light and 2 Dark. Auto-start is stored as true, so its first toggle stores false and the
    // second stores true again.
    const Case cases[] = {
        {settings().themePicker()->segment(1), "app_theme", "Light", true},
        {settings().themePicker()->segment(0), "app_theme", "System", true},
        {settings().themePicker()->segment(2), "app_theme", "Dark", true},
        // The checked segment of a picker stays checked.
        {settings().themePicker()->segment(2), "app_theme", "Dark", true},
        {settings().autoStartToggle(), "auto_start_next_session", false, false},
        {settings().autoStartToggle(), "auto_start_next_session", true, true},
        {settings().backendPicker()->segment(1), "ai_backend", "mcp", true},
        {settings().backendPicker()->segment(0), "ai_backend", "openai", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control->text().toStdString());
        ASSERT_TRUE(testing::performAction(*c.control, toggle));
        settle();
        // preferences() flushes first, so this is what reached the file, not only the store.
        EXPECT_EQ(preferences()[c.key], c.stored);
        EXPECT_EQ(c.control->isChecked(), c.checked);
    }
}

// Typing into a field stores each character at once, and the file follows a few times:
// the first change at once, then at most one write an interval, and the last one when the
// application quits (the flush). The UI thread writes nothing.
TEST_F(SettingsViewTest, TypingAFortyCharacterKeyWritesThePreferencesAFewTimesNotOnceACharacter) {
    writePreferences(everyKey());
    open();
    auto& stored = Preferences::standard();
    // Finishes any write left from open(), so the count taken next covers only the typing.
    stored.flush();
    const auto before = stored.writeCount();
    const QString typed(40, QLatin1Char('k'));
    const auto startedAt = std::chrono::steady_clock::now();
    settings().apiKeyField()->setFocus();
    // Moves the cursor to the end without selecting, so the forty keys append to the stored key
    // rather than replace it.
    settings().apiKeyField()->end(false);
    QTest::keyClicks(settings().apiKeyField(), typed);
    const auto took = std::chrono::steady_clock::now() - startedAt;
    // The store has every character at once, with no settle() in between.
    EXPECT_EQ(state().openAIApiKey.get(), "sk-secret-key" + typed.toStdString());
    EXPECT_EQ(preferences()["openai_api_key"], "sk-secret-key" + typed.toStdString());
    const auto writes = stored.writeCount() - before;
    EXPECT_GE(writes, 1u);
    // First write, one per whole interval, and the flush in preferences(). For example, typing
    // that took 2.5 intervals gives a quotient the cast cuts to 2, allowing at most 4 writes.
    EXPECT_LE(writes, 2u + static_cast<std::size_t>(took / Preferences::writeInterval)) << writes << " writes";
}

// Another writer of the preferences, in a process of its own: holds their lock, says so,
// and lets go when its input ends.
TEST(SettingsLockHolder, DISABLED_HoldsThePreferencesLockUntilItsInputEnds) {
    // Runs only when started with --gtest_also_run_disabled_tests, as the stepper test below does;
    // that test also sets the variable naming the file.
    const char* file = std::getenv("TAVLEN_TEST_PREFERENCES");
    ASSERT_TRUE(file);
    // Held for the whole body and let go when it returns.
    const FileUpdateLock holding(file);
    // The parent waits for this line before pressing; the flush pushes it through the pipe at
    // once.
    std::puts("locked");
    std::fflush(stdout);
    // Reads until end of input, so the parent's closeStdin() ends the loop and frees the lock.
    for (std::string line; std::getline(std::cin, line);) {
    }
}

// A control answers at once while another process holds the preferences for as long as it
// likes: the timer follows the new length, and the file gets it once the lock is free.
TEST_F(SettingsViewTest, AStepperAnswersAtOnceWhileAnotherProcessHoldsThePreferences) {
    // Only the focus length is seeded, at 25, so one press up gives 26.
    writePreferences({{"focus_duration", 25}});
    open();
    ProcessOptions options;
    // The link to the running binary on Linux: the child is this same test program.
    options.executable = std::filesystem::read_symlink("/proc/self/exe");
    // Selects just the lock holder, which the DISABLED_ prefix keeps out of ordinary runs.
    options.arguments = {"--gtest_also_run_disabled_tests",
                         "--gtest_filter=SettingsLockHolder.DISABLED_HoldsThePreferencesLockUntilItsInputEnds"};
    // Points the holder at the file Preferences::standard() writes, so both use the same lock.
    options.environment = {{"TAVLEN_TEST_PREFERENCES", Preferences::standard().file().string()}};
    const auto other = ChildProcess::start(options);
    testing::OutputDrain said(*other);
    // Up to 60 s for the holder to report the lock taken; a press before that would not meet the
    // lock.
    ASSERT_TRUE(QTest::qWaitFor([&] { return said.text().find("locked\n") != std::string::npos; }, 60000))
        << said.text();

    auto* increase = settings().focusStepper()->increaseButton();
    // The press must return while the lock is held. The second callable closes the holder's input,
    // which ends its loop and frees the lock.
    ASSERT_TRUE(testing::returnsUnblocked(
        [&] { EXPECT_TRUE(testing::performAction(*increase, QAccessibleActionInterface::pressAction())); },
        [&] { other->closeStdin(); }))
        << "the control waited for the other process's lock";
    // The store takes the new length before anything is written.
    EXPECT_EQ(store->state().timer.focusDurationMin.get(), 26);
    ASSERT_TRUE(QTest::qWaitFor([&] { return settings().focusStepper()->label()->text() == "Focus: 26 min"; }, 60000));
    // Still 25 on disk: the flush in preferencesText gives up after 200 ms while the holder keeps
    // the lock.
    EXPECT_EQ(preferences()["focus_duration"], 25);

    // Ends the holder's input loop. Once its lock is free, the waiting 26 reaches the file, which
    // the wait reads through repeated flushes.
    other->closeStdin();
    EXPECT_TRUE(QTest::qWaitFor([&] { return preferences()["focus_duration"] == 26; }, 60000)) << preferencesText();
    EXPECT_EQ(other->wait(), (ProcessExit{0, 0})) << said.text();
}

// The form changes no preference itself: each control's change reaches the store as its
// action, and a store that does not reduce it leaves every preference as it was.
TEST_F(SettingsViewTest, EachControlSendsItsChangeAndWritesNothingItself) {
    writePreferences(everyKey());
    // Never changed, because the send callable below only records actions. Every case starts from
    // this default state, and its expected action follows from that state, not from the case
    // before.
    const Settings::State state;
    std::vector<Settings::Action> sent;
    SettingsView form(SettingsView::Store([&]() -> const Settings::State& { return state; },
                                          [&](Settings::Action action) { sent.push_back(std::move(action)); },
                                          [](const std::function<void()>&) { return Subscription(); }));
    form.show();
    // Taken before any change, to show at the end that the form wrote nothing.
    const auto before = preferencesText();
    struct Case {
        const char* control;
        std::function<void()> change;
        Settings::Action action;
    };
    const Case cases[] = {
        {"theme", [&] { click(form.themePicker()->segment(1)); }, Settings::AppThemeChanged{AppTheme::light}},
        {"focus", [&] { click(form.focusStepper()->decreaseButton()); }, Settings::FocusDurationChanged{120}},
        {"short break", [&] { click(form.shortBreakStepper()->increaseButton()); },
         Settings::ShortBreakDurationChanged{1}},
        {"long break", [&] { click(form.longBreakStepper()->increaseButton()); },
         Settings::LongBreakDurationChanged{8}},
        {"auto-start", [&] { click(form.autoStartToggle()); }, Settings::AutoStartNextSessionChanged{false}},
        {"key", [&] { form.apiKeyField()->setText("sk-new"); }, Settings::OpenAIApiKeyChanged{"sk-new"}},
        {"address", [&] { form.baseURLField()->setText("http://h/v1"); },
         Settings::OpenAIBaseURLChanged{"http://h/v1"}},
        {"model", [&] { form.modelField()->setText("o3"); }, Settings::OpenAIModelChanged{"o3"}},
        {"model list", [&] { form.modelPicker()->setCurrentIndex(2); }, Settings::OpenAIModelChanged{"gpt-4o-mini"}},
        {"backend", [&] { click(form.backendPicker()->segment(1)); }, Settings::AIBackendChanged{AIBackend::mcp}},
        {"command", [&] { form.serverCommandField()->setText("npx"); }, Settings::MCPServerCommandChanged{"npx"}},
        {"arguments", [&] { form.serverArgumentsField()->setText("-y s"); }, Settings::MCPServerArgsChanged{"-y s"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        // Cleared per case, so each change must send exactly one action, its own.
        sent.clear();
        c.change();
        EXPECT_EQ(sent, std::vector<Settings::Action>{c.action});
    }
    // Delivers anything the changes queued before the file is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(preferencesText(), before);
}

// Dictation and screen readers set a field's whole text without typing it.
TEST_F(SettingsViewTest, TextSetThroughTheAccessibleInterfaceIsStoredLikeTypedText) {
    open();
    // The server fields show only with this backend, so their rows need it chosen first.
    click(settings().backendPicker()->segment(1));
    settle();
    struct Case {
        QLineEdit* field;
        const char* key;
        QString text;
    };
    // The last row empties the model; the empty string is stored, not dropped.
    const Case cases[] = {
        {settings().apiKeyField(), "openai_api_key", "sk-dictated"},
        {settings().baseURLField(), "openai_base_url", "http://127.0.0.1:8080/v1"},
        {settings().modelField(), "openai_model", "gpt-4.1"},
        {settings().serverCommandField(), "mcp_server_command", "/usr/bin/node"},
        {settings().serverArgumentsField(), "mcp_server_args", "server.js --verbose"},
        {settings().modelField(), "openai_model", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Sets the whole text at once through the accessible interface, with no key events.
        ASSERT_TRUE(testing::replaceText(*c.field, c.text));
        settle();
        EXPECT_EQ(preferences()[c.key], c.text.toStdString());
        EXPECT_EQ(c.field->text(), c.text);
    }
    // Keys move the model picker as the popup list does.
    Preferences::standard().set("openai_model", "gpt-4o");
    settle();
    auto* picker = settings().modelPicker();
    // The model just stored is the picker's entry at index 1, so the picker follows the
    // preference.
    ASSERT_EQ(picker->currentIndex(), 1);
    // One key down moves to index 2, which stores that entry and copies it into the model field.
    QTest::keyClick(picker, Qt::Key_Down);
    settle();
    EXPECT_EQ(preferences()["openai_model"], "gpt-4o-mini");
    EXPECT_EQ(settings().modelField()->text(), "gpt-4o-mini");
}

// A field holds at most 32767 characters: the part it shows of a longer value must not
// replace the value.
TEST_F(SettingsViewTest, AValueLongerThanItsFieldIsShownAndNotWrittenBack) {
    auto values = everyKey();
    const std::string arguments(40000, 'a');
    values["mcp_server_args"] = arguments;
    // With this backend the arguments field is the one shown.
    values["ai_backend"] = "mcp";
    writePreferences(values);
    open();
    // The field keeps only its maximum length; the stored value is longer.
    EXPECT_EQ(settings().serverArgumentsField()->text().size(), settings().serverArgumentsField()->maxLength());
    // A change to another key makes the file be written again, with whatever values the store
    // holds.
    Preferences::standard().set("openai_base_url", std::string(40000, 'u'));
    settle();
    // Both long values reach the file whole: the one loaded at open and the one set while the
    // field showed a cut copy.
    EXPECT_EQ(preferences()["mcp_server_args"].get<std::string>().size(), 40000u);
    EXPECT_EQ(preferences()["openai_base_url"].get<std::string>().size(), 40000u);
}

// Screen readers read the picker by its name, and the model it shows as its value.
TEST_F(SettingsViewTest, TheModelPickerIsNamedAndShowsTheModelAsItsValue) {
    open();
    auto* accessible = QAccessible::queryAccessibleInterface(settings().modelPicker());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::ComboBox);
    // A listed model is the value itself; a model not in the list shows item 0, the manual entry.
    const std::pair<const char*, std::string> cases[] = {
        {"gpt-4o-mini", "gpt-4o-mini"},
        {"a-model-of-my-own", "Select manually"},
    };
    for (const auto& [model, value] : cases) {
        Preferences::standard().set("openai_model", model);
        settle();
        // The name stays the picker's label whatever model is chosen.
        EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), "Model list");
        EXPECT_EQ(accessible->text(QAccessible::Value).toStdString(), value);
    }
    // Its one child is the popup's list of entries.
    ASSERT_EQ(accessible->childCount(), 1);
    EXPECT_EQ(accessible->child(0)->object(), static_cast<QObject*>(settings().modelPicker()->view()))
        << "the entries' list";
    // The show-menu action opens the popup; hidePopup closes it so nothing stays open into
    // TearDown.
    EXPECT_TRUE(testing::performAction(*settings().modelPicker(), QAccessibleActionInterface::showMenuAction()));
    EXPECT_TRUE(testing::eventually([&] { return settings().modelPicker()->view()->isVisible(); }, true));
    settings().modelPicker()->hidePopup();
}

TEST_F(SettingsViewTest, SteppersStepWithinTheirRangesAndTheTimerFollowsAtOnce) {
    struct Case {
        const char* key;
        std::int64_t stored;
        // Pointer to a const SettingsView getter, called below as (settings().*c.stepper)() once
        // open() has built the view.
        Stepper* (SettingsView::*stepper)() const;
        bool up;
        std::int64_t result;  // the same as `stored`: the press is refused at the bound
    };
    // Focus stays within 1..120 and long break within 5..60. A stored 500 stepped down lands on
    // 120, the maximum, not on 499, and a short break of 60 steps down to 59.
    const Case cases[] = {
        {"focus_duration", 25, &SettingsView::focusStepper, true, 26},
        {"focus_duration", 120, &SettingsView::focusStepper, true, 120},
        {"focus_duration", 1, &SettingsView::focusStepper, false, 1},
        {"focus_duration", 500, &SettingsView::focusStepper, false, 120},
        {"short_break_duration", 60, &SettingsView::shortBreakStepper, false, 59},
        {"long_break_duration", 5, &SettingsView::longBreakStepper, false, 5},
        {"long_break_duration", 55, &SettingsView::longBreakStepper, true, 60},
        {"long_break_duration", 60, &SettingsView::longBreakStepper, true, 60},
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
        // Set straight in the preferences, as another holder would, and settled so the stepper
        // shows it before the press.
        Preferences::standard().set(c.key, c.stored);
        settle();
        auto* stepper = (settings().*c.stepper)();
        click(c.up ? stepper->increaseButton() : stepper->decreaseButton());
        settle();
        EXPECT_EQ(preferences()[c.key], c.result);
        EXPECT_EQ(stepper->value(), c.result);
    }
    // The last row left the long break at 60, and the timer's state holds the same.
    EXPECT_EQ(store->state().timer.longBreakDurationMin.get(), 60);
    // The fourth row last stored focus as 120, so one step down gives 119, read with no settle()
    // in between.
    click(settings().focusStepper()->decreaseButton());
    EXPECT_EQ(store->state().timer.focusDurationMin.get(), 119);
}

TEST_F(SettingsViewTest, TheThemeSwitchRepaintsThePopupInTheChosenTheme) {
    open();
    const auto background = [&] {
        // A corner of the header, where nothing but the window is drawn.
        return view->grab().toImage().pixelColor(2, 2).lightness();
    };
    // Lightness runs from 0 to 255: above 200 is the light look, and below 80 the dark one the
    // tests start in.
    const auto light = [&] { return background() > 200; };
    EXPECT_LT(background(), 80);
    click(settings().themePicker()->segment(1));  // "Light"
    // Checked straight after the click, before the repaint that the next check waits for.
    EXPECT_EQ(preferences()["app_theme"], "Light");
    // The popup repaints once the change has reached the main thread.
    EXPECT_TRUE(testing::eventually(light, true));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), Theme::lightPalette().color(QPalette::Window));
    // The tabs' symbols are drawn in the theme's text colour.
    const auto symbolIsDark = [&] {
        const QImage symbol = view->tabs()->tabIcon(TabsView::settings).pixmap(QSize(14, 14)).toImage();
        for (int y = 0; y < symbol.height(); ++y) {
            for (int x = 0; x < symbol.width(); ++x) {
                const QColor pixel = symbol.pixelColor(x, y);
                // Rows are scanned from the top, and the first mostly opaque pixel decides; an
                // icon with none counts as not dark.
                if (pixel.alpha() > 200) return pixel.lightness() < 80;
            }
        }
        return false;
    };
    EXPECT_TRUE(testing::eventually(symbolIsDark, true));
    testing::saveSnapshot(*view, QStringLiteral("settings-light"));
    click(settings().themePicker()->segment(2));  // "Dark"
    EXPECT_EQ(preferences()["app_theme"], "Dark");
    // Back to dark, the corner's lightness falls to 200 or below again.
    EXPECT_TRUE(testing::eventually(light, false));
}

TEST_F(SettingsViewTest, ARepositoryIsAddedAndRemovedAndTheKeyIsNeverShown) {
    writePreferences(everyKey());
    open();
    const auto repository = home.root().path() / "projects/my-repo";
    // The folder gets a .git directory, as a repository has.
    std::filesystem::create_directories(repository / ".git");
    EXPECT_TRUE(settings().noRepositoriesLabel()->isVisible());
    // The folder panel answers the add button with this path.
    chosen->push_back(repository);
    click(settings().addRepositoryButton());
    settle();
    ASSERT_EQ(settings().removeRepositoryButtons().size(), 1u);
    EXPECT_FALSE(settings().noRepositoriesLabel()->isVisible());
    // A single repository is stored as its bare path.
    EXPECT_EQ(preferences()["git_repo_paths"], repository.string());
    // Collected once, for the repository name here and for the key check below.
    const auto texts = testing::visibleTexts(*view);
    EXPECT_TRUE(texts.contains("my-repo"));

    // The key: hidden in the field, to screen readers and in the pictures.
    auto* key = settings().apiKeyField();
    EXPECT_EQ(key->echoMode(), QLineEdit::Password);
    // Password echo replaces the characters shown, so the key's text is absent from the display
    // text.
    EXPECT_FALSE(key->displayText().contains("sk-secret"));
    auto* accessible = QAccessible::queryAccessibleInterface(key);
    ASSERT_NE(accessible, nullptr);
    EXPECT_FALSE(accessible->text(QAccessible::Value).contains("sk-secret"));
    EXPECT_EQ(accessible->text(QAccessible::Name), "API Key");
    for (const auto& text : texts) EXPECT_FALSE(text.contains("sk-secret")) << text.toStdString();

    click(settings().backendPicker()->segment(1));  // "MCP (Claude Code)"
    settle();
    Preferences::standard().set("mcp_server_command", "/usr/bin/node");
    // A result sent straight to the store with twelve tool names; the label counts them.
    store->send(AppFeature::Settings{Settings::MCPConnectionResult{Names(12, "tool")}});
    settle();
    EXPECT_EQ(settings().connectionStatusLabel()->text(), "Connected (12 tools)");
    testing::saveSnapshot(*view, QStringLiteral("settings-dark"));

    // Removing the only repository stores an empty string and brings the empty label back.
    click(settings().removeRepositoryButtons()[0]);
    settle();
    EXPECT_TRUE(settings().removeRepositoryButtons().empty());
    EXPECT_TRUE(settings().noRepositoriesLabel()->isVisible());
    EXPECT_EQ(preferences()["git_repo_paths"], "");
}

TEST_F(SettingsViewTest, TheServerFieldsShowOnlyForTheMCPBackendAndAFailedTestShowsItsTextOnOneLine) {
    open();
    // Hidden with the backend a fresh state starts with. isVisibleTo asks about the view, whatever
    // the window's own state.
    EXPECT_FALSE(settings().serverFields()->isVisibleTo(view.get()));
    click(settings().backendPicker()->segment(1));
    settle();
    EXPECT_EQ(preferences()["ai_backend"], "mcp");
    EXPECT_TRUE(settings().serverFields()->isVisibleTo(view.get()));
    EXPECT_EQ(settings().connectionStatusLabel()->text(), "Disconnected");

    click(settings().testConnectionButton());
    settle();
    // An empty server command is reported in the status label.
    EXPECT_EQ(settings().connectionStatusLabel()->text(), "Server command is empty");

    store->send(AppFeature::Settings{Settings::MCPConnectionResult{Failure{"cannot start\nthe server"}}});
    settle();
    // The failure's line break is shown as a space, and the label turns red.
    EXPECT_EQ(settings().connectionStatusLabel()->text(), "cannot start the server");
    EXPECT_EQ(settings().connectionStatusLabel()->palette().color(QPalette::WindowText), Theme::red());

    click(settings().backendPicker()->segment(0));
    settle();
    EXPECT_FALSE(settings().serverFields()->isVisibleTo(view.get()));
    // Switching backends hides the fields, but the state keeps the error with its line break; only
    // the label flattened it.
    EXPECT_EQ(state().mcpConnectionStatus, MCPConnectionStatus::error("cannot start\nthe server"));
}

// Whatever the texts, the form keeps the popup's width: the longest error of the
// connection test, of a server command that does not exist, and long names.
TEST_F(SettingsViewTest, NoTextWidensTheFormBeyondThePopup) {
    DependencyValues values(DependencyValues::Context::test);
    // The live client and clock make the connection test start the missing command, so the error
    // below names its path.
    values.set<MCPClient>(MCPClient::liveValue());
    values.set<ClockKey>(ClockKey::liveValue());
    const std::string longName = "a-repository-with-a-name-far-longer-than-the-popup-is-wide-" + std::string(150, 'r');
    std::string folders;
    // A hundred nested folders add 2700 characters to the command's path.
    for (int i = 0; i < 100; ++i) folders += "a-folder-that-is-not-there/";
    const auto missing = home.root().path() / (folders + "server");
    const auto repository = home.root().path() / longName;
    std::filesystem::create_directories(repository / ".git");
    auto stored = everyKey();
    stored["ai_backend"] = "mcp";
    stored["mcp_server_command"] = missing.string();
    stored["mcp_server_args"] = std::string(5000, 'a');
    stored["obsidian_vault_path"] = (home.root().path() / std::string(1000, 'v')).string();
    stored["git_repo_paths"] = repository.string();
    // The smallest 64-bit value for each duration, so the steppers' labels meet the longest
    // number.
    stored["focus_duration"] = std::numeric_limits<std::int64_t>::min();
    stored["short_break_duration"] = std::numeric_limits<std::int64_t>::min();
    stored["long_break_duration"] = std::numeric_limits<std::int64_t>::min();
    writePreferences(stored);
    open(std::move(values));
    // The popup keeps 400 by 600 after loading every long value.
    ASSERT_EQ(view->size(), QSize(400, 600));
    auto* scroll = settings().findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);

    click(settings().testConnectionButton());
    settle();
    auto* status = settings().connectionStatusLabel();
    // fullText keeps the whole message, while text() is what fits on screen.
    const QString error = status->fullText();
    ASSERT_TRUE(error.contains(QString::fromStdString(missing.string()))) << error.toStdString();
    const QString oneLine = QString(2000, QLatin1Char('e'));
    // First the real error, then a single 2000-character word with no place to wrap.
    for (const QString& shown : {error, oneLine}) {
        if (shown == oneLine) {
            store->send(AppFeature::Settings{Settings::MCPConnectionResult{Failure{oneLine.toStdString()}}});
            settle();
        }
        QApplication::processEvents();
        EXPECT_EQ(testing::contentFaults(*scroll, *view), std::vector<std::string>{});
        EXPECT_EQ(status->fullText().toStdString(), shown.toStdString());
        EXPECT_EQ(status->toolTip().toStdString(), shown.toStdString());
        EXPECT_EQ(status->accessibleDescription().toStdString(), shown.toStdString());
        // 0x2026 is the horizontal ellipsis: the shown text is cut at its end, while the tooltip
        // and accessible description carry the whole.
        EXPECT_TRUE(status->text().endsWith(QChar(0x2026))) << "cut at the end";
    }
    testing::saveSnapshot(*view, QStringLiteral("settings-long-texts"));
}

TEST_F(SettingsViewTest, TheModelPickerOffersSelectManuallyThenTheListAndTheVaultShowsItsPath) {
    open();
    auto* picker = settings().modelPicker();
    // The manual entry at index 0, then three models.
    ASSERT_EQ(picker->count(), 4);
    EXPECT_EQ(picker->itemText(0), "Select manually");
    EXPECT_EQ(picker->itemText(2), "gpt-4o-mini");
    EXPECT_EQ(settings().vaultLabel()->fullText(), "No Vault Selected");

    // The model field starts with the default model, so the keys append to it; the store has the
    // result before any settle().
    QTest::keyClicks(settings().modelField(), "-x");
    EXPECT_EQ(state().openaiModel.get(), "gpt-4o-x");
    settle();
    // Choosing from the list replaces the typed model in the field and in the file.
    picker->setCurrentIndex(2);  // chosen in the list
    settle();
    EXPECT_EQ(settings().modelField()->text(), "gpt-4o-mini");
    EXPECT_EQ(preferences()["openai_model"], "gpt-4o-mini");

    // A path too long for the label keeps its start and its last folder, so it is cut in the
    // middle.
    Preferences::standard().set("obsidian_vault_path", "/home/me/a/very/long/path/to/the/vault/of/notes/Vault");
    settle();
    const auto shown = settings().vaultLabel()->text();
    EXPECT_TRUE(shown.startsWith("/home") && shown.endsWith("Vault")) << shown.toStdString();
}

TEST_F(SettingsViewTest, TheModelListComesFromTheChatServiceAndTheConnectionTestFromARealServer) {
    testing::FakeChatService service;
    // The service answers the model request with three ids.
    service.answer(testing::FakeChatService::Reply::json(
        200, R"({"data": [{"id": "whisper-1"}, {"id": "o3"}, {"id": "gpt-4.1"}]})"));
    DependencyValues values(DependencyValues::Context::test);
    values.set<OpenAIClient>(OpenAIClient::liveValue());
    values.set<MCPClient>(MCPClient::liveValue());
    values.set<ClockKey>(ClockKey::liveValue());
    open(std::move(values));

    // Typed, so each key goes through the field as a user's would.
    QTest::keyClicks(settings().apiKeyField(), "sk-1");
    settings().baseURLField()->clear();
    QTest::keyClicks(settings().baseURLField(), QString::fromStdString(service.url("/v1")));
    click(settings().loadModelsButton());
    settle();
    // Of the three ids served, the state keeps two, in the order given. The picker lists them
    // after its manual entry, and the field takes the first.
    EXPECT_EQ(state().availableModels, (Names{"gpt-4.1", "o3"}));
    EXPECT_EQ(settings().modelPicker()->count(), 3);
    EXPECT_EQ(settings().modelField()->text(), "gpt-4.1");
    ASSERT_EQ(service.requests().size(), 1u);
    // The typed key reaches the service as a bearer token.
    EXPECT_EQ(service.requests()[0].header("Authorization"), Names{"Bearer sk-1"});

    const std::filesystem::path node = TAVLEN_NODE;
    // Skipped when the interpreter is missing; the model-list part above has already run.
    if (!std::filesystem::exists(node)) GTEST_SKIP() << "no Node.js to run the reference server";
    const auto server = std::filesystem::path(TAVLEN_PEERS_DIR) /
                        "node_modules/@modelcontextprotocol/server-everything/dist/index.js";
    // The server comes from the setup script, so its absence fails the test rather than skipping
    // it.
    ASSERT_TRUE(std::filesystem::exists(server)) << "run scripts/setup";
    click(settings().backendPicker()->segment(1));
    QTest::keyClicks(settings().serverCommandField(), QString::fromStdString(node.string()));
    QTest::keyClicks(settings().serverArgumentsField(), QString::fromStdString(server.string()));
    click(settings().testConnectionButton());
    settle();
    const auto tools = state().mcpAvailableTools;
    // The reference server offers an echo tool, and the label counts every tool the state holds.
    EXPECT_NE(std::find(tools.begin(), tools.end(), "echo"), tools.end());
    EXPECT_EQ(settings().connectionStatusLabel()->text().toStdString(),
              "Connected (" + std::to_string(tools.size()) + " tools)");
    MCPClient::liveValue().disconnect();
}

}  // namespace
}  // namespace tavlen
