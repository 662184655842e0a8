/*
 * Tests the settings feature against a real preferences file: the defaults written on first read,
 * how stored names and the repository list are read, the reducer writing each preference under its
 * key, and the vault, Git repository, model list and MCP connection effects. Each test gets its
 * own XDG home and a manual main-thread executor. Tests drive a TestStore: `send` gives an action
 * with the state change it must make, and `receive` gives each action an effect must answer.
 * Writes that are still pending are flushed before the file is parsed. Requests that answer after
 * a newer one started must be dropped, and a server that never answers must be given up and
 * stopped.
 */
#include "base/MainThread.h"
#include "base/ManualExecutor.h"
#include "base/Preferences.h"
#include "clients/FolderPanel.h"
#include "clients/ObsidianClient.h"
#include "clients/ObsidianError.h"
#include "clients/git/GitClient.h"
#include "clients/mcp/MCPClient.h"
#include "clients/mcp/MCPClientActor.h"
#include "clients/mcp/MCPError.h"
#include "clients/openai/OpenAIClient.h"
#include "features/settings/SettingsFeature.h"
#include "features/timer/TimerFeature.h"
#include "support/AnotherHolder.h"
#include "support/ProcessEnds.h"
#include "support/ScriptedMCPClient.h"
#include "support/TempDir.h"
#include "support/TestStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <condition_variable>
#include <deque>
#include <fstream>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>
#include <nlohmann/json.hpp>

namespace tavlen {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Settings = SettingsFeature;
using SettingsStore = testing::TestStore<SettingsFeature>;
using Names = std::vector<std::string>;

class SettingsFeatureTest : public ::testing::Test {
protected:
    // Gives the test its own config home, so the preferences file is absent unless the test writes
    // it.
    testing::ScopedXdgHome home;
    std::shared_ptr<ManualExecutor> main = std::make_shared<ManualExecutor>();

    // Effects that post to the main thread queue on `main` until a test runs it.
    void SetUp() override { MainThread::install(main); }
    // Installs a fresh executor so nothing later queues on the executor this fixture owns.
    void TearDown() override { MainThread::install(std::make_shared<ManualExecutor>()); }

    std::filesystem::path preferencesPath() const { return home.configHome() / "tavlen/preferences.json"; }
    // The file once what waits to be written is there.
    json stored() const {
        Preferences::standard().flush();
        return json::parse(home.root().read("config/tavlen/preferences.json"));
    }

    // Each store starts from a freshly read State. `prepare` may replace dependencies; left empty,
    // the test context's defaults stand.
    static std::unique_ptr<SettingsStore> storeWith(const std::function<void(DependencyValues&)>& prepare = {}) {
        return std::make_unique<SettingsStore>(Settings::State(), Settings(), prepare);
    }

    // Something that looks like a repository to the Git client.
    std::string repository(const std::string& name) const {
        // A `.git` folder under the path is all that is created.
        const auto path = home.root().path() / name;
        std::filesystem::create_directories(path / ".git");
        return path.string();
    }
};

TEST_F(SettingsFeatureTest, TheFirstReadStoresEveryDefaultAndLeavesUnknownNamesAsTheyAre) {
    home.root().write("config/tavlen/preferences.json",
                      R"({"app_theme": "light", "ai_backend": "MCP", "focus_duration": "30", "openai_model": 4})");
    const Settings::State state;
    EXPECT_EQ(state.appTheme.get(), AppTheme::dark);
    EXPECT_EQ(state.aiBackend.get(), AIBackend::openAI);
    EXPECT_EQ(state.focusDurationMin.get(), 25);
    EXPECT_EQ(state.mcpConnectionStatus, MCPConnectionStatus::disconnected());
    EXPECT_TRUE(state.mcpAvailableTools.empty());
    EXPECT_EQ(state.availableModels, (Names{"gpt-4o", "gpt-4o-mini", "gpt-3.5-turbo"}));
    // Values of the wrong type are replaced by their defaults: the string "30" becomes 25 and the
    // number 4 becomes "gpt-4o". Strings that name no known case stay in the file as written,
    // although the state reads the defaults. Missing keys are added.
    EXPECT_EQ(stored(), json::parse(R"({
        "openai_api_key": "", "openai_base_url": "https://api.openai.com/v1", "obsidian_vault_path": "",
        "openai_model": "gpt-4o", "focus_duration": 25, "short_break_duration": 5, "long_break_duration": 15,
        "app_theme": "light", "auto_start_next_session": true, "ai_backend": "MCP", "mcp_server_command": "",
        "mcp_server_args": "", "git_repo_paths": ""})"));
    struct stat info {};
    ASSERT_EQ(::stat(preferencesPath().c_str(), &info), 0);
    // The file holds the API key, so only its owner may read or write it.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SettingsFeatureTest, KnownNamesReadAsTheirCasesAndTheRepositoryListIsReadTheGitClientsWay) {
    home.root().write("config/tavlen/preferences.json",
                      R"({"app_theme": "Light", "ai_backend": "mcp", "git_repo_paths": "|/a b| /c\t||/d|"})");
    const Settings::State state;
    EXPECT_EQ(state.appTheme.get(), AppTheme::light);
    EXPECT_EQ(state.aiBackend.get(), AIBackend::mcp);
    // The value is split at each "|", blanks around an entry are trimmed ("/c\t" gives "/c"),
    // inner blanks stay ("/a b"), and empty entries are dropped.
    EXPECT_EQ(state.gitRepoPaths(), (Names{"/a b", "/c", "/d"}));
    EXPECT_EQ(state.gitRepoPaths(), GitClient::liveValue().getRepoPaths());
    // A direct write of the key is seen as soon as it returns.
    Preferences::standard().set("git_repo_paths", "/e");
    // The list is read from preferences on each call and is never cached in the state.
    EXPECT_EQ(state.gitRepoPaths(), Names{"/e"});
}

// Both states hold the same preferences keys, so a write through either is read by the other.
TEST_F(SettingsFeatureTest, TheTimersLengthsFollowTheSettingsAtOnceAndTheReverse) {
    TimerFeature::State timer;
    Settings::State settings;
    settings.focusDurationMin.set(40);
    settings.autoStartNextSession.set(false);
    EXPECT_EQ(timer.focusDurationMin.get(), 40);
    EXPECT_FALSE(timer.autoStartNextSession.get());
    timer.longBreakDurationMin.set(-5);  // any whole number is taken as it is
    EXPECT_EQ(settings.longBreakDurationMin.get(), -5);
    // The value reaches the file unchecked as well.
    EXPECT_EQ(stored()["long_break_duration"], -5);
}

// The form changes a preference only through the reducer: the test store sees each
// change, the file holds it under its key, and sending the value held changes nothing.
TEST_F(SettingsFeatureTest, EachPreferenceChangeIsReducedIntoItsOwnKey) {
    // `change` is the state change the store must see. `stored` is the JSON the file must then
    // hold under `key`.
    struct Case {
        Settings::Action action;
        std::function<void(Settings::State&)> change;
        const char* key;
        json stored;
    };
    // The order matters: the checks after the loop read the focus length 40 and auto-start false
    // that these cases leave behind.
    const Case cases[] = {
        {Settings::AppThemeChanged{AppTheme::system}, [](Settings::State& s) { s.appTheme.set(AppTheme::system); },
         "app_theme", "System"},
        {Settings::FocusDurationChanged{40}, [](Settings::State& s) { s.focusDurationMin.set(40); }, "focus_duration",
         40},
        {Settings::ShortBreakDurationChanged{7}, [](Settings::State& s) { s.shortBreakDurationMin.set(7); },
         "short_break_duration", 7},
        {Settings::LongBreakDurationChanged{30}, [](Settings::State& s) { s.longBreakDurationMin.set(30); },
         "long_break_duration", 30},
        {Settings::AutoStartNextSessionChanged{false}, [](Settings::State& s) { s.autoStartNextSession.set(false); },
         "auto_start_next_session", false},
        {Settings::OpenAIApiKeyChanged{"sk-1"}, [](Settings::State& s) { s.openAIApiKey.set("sk-1"); },
         "openai_api_key", "sk-1"},
        {Settings::OpenAIBaseURLChanged{""}, [](Settings::State& s) { s.openAIBaseURL.set(""); }, "openai_base_url",
         ""},
        {Settings::OpenAIModelChanged{"o3"}, [](Settings::State& s) { s.openaiModel.set("o3"); }, "openai_model", "o3"},
        {Settings::AIBackendChanged{AIBackend::mcp}, [](Settings::State& s) { s.aiBackend.set(AIBackend::mcp); },
         "ai_backend", "mcp"},
        {Settings::MCPServerCommandChanged{"npx"}, [](Settings::State& s) { s.mcpServerCommand.set("npx"); },
         "mcp_server_command", "npx"},
        {Settings::MCPServerArgsChanged{"-y server"}, [](Settings::State& s) { s.mcpServerArgs.set("-y server"); },
         "mcp_server_args", "-y server"},
    };
    auto store = storeWith();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Sends the action and checks that the reducer makes exactly `change`, then checks the
        // file.
        store->send(c.action, c.change);
        EXPECT_EQ(stored()[c.key], c.stored);
        store->send(c.action);
    }
    // A timer state made afterwards reads the values the reducer wrote.
    const TimerFeature::State timer;
    EXPECT_EQ(timer.focusDurationMin.get(), 40);
    EXPECT_FALSE(timer.autoStartNextSession.get());
}

TEST_F(SettingsFeatureTest, TheChosenVaultIsStoredAndACancelledChooserIsReportedOnce) {
    auto obsidian = ObsidianClient::testValue();
    int asked = 0;
    // The first request answers a folder, and every later one fails as cancelled.
    obsidian.requestVaultAccess = [&asked]() -> std::filesystem::path {
        if (++asked == 1) return "/home/me/Vault";
        throw ObsidianError::cancelled();
    };
    auto store = storeWith([&](DependencyValues& values) { values.set<ObsidianClient>(obsidian); });
    // The chooser runs as an effect, which answers with VaultSelected.
    store->send(Settings::SelectVaultTapped{});
    store->receive(Settings::VaultSelected{std::string("/home/me/Vault")},
                   [](Settings::State& s) { s.obsidianVaultPath.set("/home/me/Vault"); });
    EXPECT_EQ(store->state().obsidianVaultPath.get(), "/home/me/Vault");
    EXPECT_EQ(stored()["obsidian_vault_path"], "/home/me/Vault");

    store->send(Settings::SelectVaultTapped{});
    ::testing::internal::CaptureStdout();
    // Only the case is checked here. The failure is printed once with the "Failed to select vault:
    // " prefix and leaves the stored path as it was.
    store->receiveCase<Settings::VaultSelected>();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              std::string("Failed to select vault: ") + ObsidianError::cancelled().what() + "\n");
    EXPECT_EQ(store->state().obsidianVaultPath.get(), "/home/me/Vault");
}

TEST_F(SettingsFeatureTest, TheModelListReplacesAModelItLacksAndNeverEmptiesThePicker) {
    struct Case {
        const char* name;
        std::string key;
        Outcome<Names> answer;
        // `model` is the openaiModel afterwards and `said` is what stdout must show.
        Names models;  // availableModels afterwards
        std::string model;
        std::string said;
    };
    const Names initial{"gpt-4o", "gpt-4o-mini", "gpt-3.5-turbo"};
    // Each row is traced from the model "gpt-4o". When a list lacks it, as with {"gpt-4.1", "o3"},
    // the first entry "gpt-4.1" is chosen. When the list has it, the model stays. An empty list or
    // an error keeps the initial picker and model and prints one line. With no key no request is
    // made.
    const Case cases[] = {
        {"no key: nothing happens", "", Names{"gpt-5"}, initial, "gpt-4o", ""},
        {"a list without the model", "sk-1", Names{"gpt-4.1", "o3"}, {"gpt-4.1", "o3"}, "gpt-4.1", ""},
        {"a list with the model", "sk-1", Names{"gpt-4.1", "gpt-4o"}, {"gpt-4.1", "gpt-4o"}, "gpt-4o", ""},
        {"an empty list", "sk-1", Names{}, initial, "gpt-4o", "Failed to load models: the service listed no chat models\n"},
        {"an error", "sk-1", Failure{"the connection was refused"}, initial, "gpt-4o",
         "Failed to load models: the connection was refused\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A home per case means every case starts from the default model and list.
        testing::ScopedXdgHome caseHome;
        std::vector<std::pair<std::string, std::string>> calls;
        auto openAI = OpenAIClient::testValue();
        // Records each call's key and address. A Failure is thrown so that its description is the
        // text the store reports.
        openAI.fetchModels = [&](const std::string& key, const std::string& baseURL, std::stop_token) {
            calls.emplace_back(key, baseURL);
            if (const auto* failure = std::get_if<Failure>(&c.answer)) throw std::runtime_error(failure->description);
            return std::get<Names>(c.answer);
        };
        auto store = storeWith([&](DependencyValues& values) { values.set<OpenAIClient>(openAI); });
        // Writes through another holder of the same value, outside the reducer, so no state change
        // is expected for it.
        testing::anotherHolder(store->state().openAIApiKey).set(c.key);
        testing::anotherHolder(store->state().openAIBaseURL).set("");  // an empty address is asked all the same
        ::testing::internal::CaptureStdout();
        store->send(Settings::LoadModelsTapped{});
        // With an empty key no effect starts, so there is nothing to receive.
        if (!c.key.empty()) {
            store->receive(Settings::ModelsLoaded{c.answer}, [&](Settings::State& s) {
                s.availableModels = c.models;
                s.openaiModel.set(c.model);
            });
        }
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.said);
        // Waits for every effect to end and fails on any action left unreceived.
        store->finish();
        EXPECT_EQ(calls.size(), c.key.empty() ? 0u : 1u);
        if (!calls.empty()) {
            EXPECT_EQ(calls[0], std::make_pair(c.key, std::string()));
        }
        EXPECT_EQ(store->state().openaiModel.get(), c.model);
        // The chosen model reaches preferences as well as the state.
        EXPECT_EQ(Preferences::standard().value("openai_model"), json(c.model));
    }
}

TEST_F(SettingsFeatureTest, AModelListThatAnswersAfterANewerRequestIsDropped) {
    std::mutex mutex;
    std::condition_variable_any changed;
    int calls = 0;
    auto openAI = OpenAIClient::testValue();
    // The second call answers at once. The first one waits on a predicate that is never true, so
    // only a stop request or the 60-second timeout ends it.
    openAI.fetchModels = [&](const std::string&, const std::string&, std::stop_token stop) {
        std::unique_lock lock(mutex);
        ++calls;
        changed.notify_all();
        if (calls == 2) return Names{"gpt-new"};
        // The first answer comes only once the newer request has cancelled it.
        changed.wait_for(lock, stop, 60s, [] { return false; });
        return Names{"gpt-late"};
    };
    auto store = storeWith([&](DependencyValues& values) { values.set<OpenAIClient>(openAI); });
    testing::anotherHolder(store->state().openAIApiKey).set("sk-1");
    store->send(Settings::LoadModelsTapped{});
    {
        // The first request is under way before the second starts.
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 30s, [&] { return calls == 1; }));
    }
    // The second tap must cancel the first request.
    store->send(Settings::LoadModelsTapped{});
    store->receive(Settings::ModelsLoaded{Names{"gpt-new"}}, [](Settings::State& s) {
        s.availableModels = {"gpt-new"};
        s.openaiModel.set("gpt-new");
    });
    // Once cancelled, the first request returns "gpt-late". `finish` fails if that answer is
    // delivered.
    store->finish();
    EXPECT_EQ(store->state().openaiModel.get(), "gpt-new");
}

TEST_F(SettingsFeatureTest, RepositoriesAreCheckedAddedOnceRemovedAndAPathWithABarIsRefused) {
    std::deque<std::optional<std::filesystem::path>> chosen;
    std::vector<std::string> messages;
    // Each time the panel opens it records its prompt and answers the next entry of `chosen`.
    FolderPanel panel{[&](const std::string& message) {
        messages.push_back(message);
        auto next = chosen.front();
        chosen.pop_front();
        return next;
    }};
    auto store = storeWith([&](DependencyValues& values) {
        values.set<FolderPanel>(panel);
        // The live client checks the real folders made below.
        values.set<GitClient>(GitClient::liveValue());
    });
    const auto first = repository("first");
    // A real repository, refused only because "|" separates the entries of the stored list.
    const auto barred = repository("a|b");
    const auto plain = (home.root().path() / "plain").string();
    std::filesystem::create_directories(plain);

    // The answers in the order the taps below use them: added, added again, cancelled, not a
    // repository, holding a bar.
    chosen = {first, first, std::nullopt, plain, barred};
    store->send(Settings::SelectGitRepoTapped{});
    store->receive(Settings::GitRepoSelected{first}, [&](Settings::State& s) { s.gitRepoPathsRaw.set(first); });
    EXPECT_EQ(store->state().gitRepoPaths(), Names{first});
    EXPECT_EQ(messages.front(), "Gitリポジトリを選択してください");

    store->send(Settings::SelectGitRepoTapped{});
    // Choosing a listed path again is received with no state change, so the list keeps one entry.
    store->receive(Settings::GitRepoSelected{first});
    EXPECT_EQ(stored()["git_repo_paths"], first);

    ::testing::internal::CaptureStdout();
    store->send(Settings::SelectGitRepoTapped{});  // cancelled: nothing is sent or said
    // The cancelled chooser's effect finishes without sending an action.
    store->letEffectsRun();
    store->send(Settings::SelectGitRepoTapped{});
    store->receive(Settings::GitRepoSelected{Failure{"not a Git repository: " + plain}});
    store->send(Settings::SelectGitRepoTapped{});
    // Received with no state change. The refusal is only printed.
    store->receive(Settings::GitRepoSelected{barred});
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Failed to select git repo: not a Git repository: " + plain + "\n" +
                  "Failed to select git repo: a path holding \"|\" cannot be listed: " + barred + "\n");
    EXPECT_EQ(store->state().gitRepoPaths(), Names{first});

    // A duplicate written directly to preferences shows how removal treats repeats.
    Preferences::standard().set("git_repo_paths", first + "|/other|" + first);
    store->send(Settings::RemoveGitRepo{"/not/listed"});
    EXPECT_EQ(store->state().gitRepoPaths(), (Names{first, "/other", first}));
    // Removal drops every entry equal to the path, both copies here.
    store->send(Settings::RemoveGitRepo{first}, [](Settings::State& s) { s.gitRepoPathsRaw.set("/other"); });
    EXPECT_EQ(store->state().gitRepoPaths(), Names{"/other"});
    EXPECT_EQ(stored()["git_repo_paths"], "/other");
}

TEST_F(SettingsFeatureTest, TheConnectionTestConnectsWithTheSplitArgumentsAndShowsTheOutcome) {
    testing::ScriptedMCPClient mcp;
    auto store = storeWith([&](DependencyValues& values) { values.set<MCPClient>(mcp.client()); });
    const auto& state = store->state();

    // An empty command sets the error at once, and nothing is received.
    store->send(Settings::TestMCPConnection{}, [](Settings::State& s) {
        s.mcpConnectionStatus = MCPConnectionStatus::error("Server command is empty");
    });

    // Blanks are a command like any other; only single spaces separate the arguments.
    testing::anotherHolder(state.mcpServerCommand).set(" ");
    // Split at single spaces with empty pieces dropped, this gives {"-y", "server\tone"}. The tab
    // stays inside an argument.
    testing::anotherHolder(state.mcpServerArgs).set("  -y  server\tone  ");
    mcp.answerListTools(Names{"echo", "add"});
    store->send(Settings::TestMCPConnection{},
                [](Settings::State& s) { s.mcpConnectionStatus = MCPConnectionStatus::connecting(); });
    store->receive(Settings::MCPConnectionResult{Names{"echo", "add"}}, [](Settings::State& s) {
        s.mcpConnectionStatus = MCPConnectionStatus::connected();
        s.mcpAvailableTools = {"echo", "add"};
    });
    EXPECT_EQ(mcp.connects(), (std::vector<testing::ScriptedMCPClient::Connect>{{" ", {"-y", "server\tone"}}}));
    EXPECT_EQ(mcp.disconnects(), 0);  // the connection stays for the assistant

    testing::anotherHolder(state.mcpServerArgs).set("");
    mcp.answerListTools(Names{});
    store->send(Settings::TestMCPConnection{},
                [](Settings::State& s) { s.mcpConnectionStatus = MCPConnectionStatus::connecting(); });
    store->receive(Settings::MCPConnectionResult{Names{}}, [](Settings::State& s) {
        s.mcpConnectionStatus = MCPConnectionStatus::connected();
        s.mcpAvailableTools.clear();
    });
    // Empty arguments give an empty list, not one empty string.
    EXPECT_EQ(mcp.connects().back().arguments, Names{});

    const std::exception_ptr failures[] = {
        std::make_exception_ptr(std::system_error(ENOENT, std::generic_category(), "cannot start  ")),
        std::make_exception_ptr(MCPError::serverError("bad handshake")),
    };
    // The first test fails to connect. The second connects and then fails while listing tools.
    mcp.failConnect(failures[0]);
    mcp.answerConnect({});
    mcp.failListTools(failures[1]);
    for (const auto& failure : failures) {
        std::string text;
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            text = error.what();
        }
        store->send(Settings::TestMCPConnection{},
                    [](Settings::State& s) { s.mcpConnectionStatus = MCPConnectionStatus::connecting(); });
        store->receive(Settings::MCPConnectionResult{Failure{text}}, [&](Settings::State& s) {
            s.mcpConnectionStatus = MCPConnectionStatus::error(text);
            s.mcpAvailableTools.clear();
        });
    }
    // A server that failed is stopped.
    EXPECT_EQ(mcp.disconnects(), 2);
}

TEST_F(SettingsFeatureTest, AConnectionTestThatAnswersAfterANewerOneIsDropped) {
    // The first connect blocks until `release` is set, so it answers after the second test.
    std::promise<void> release;
    auto released = release.get_future().share();
    std::promise<void> firstStarted;
    std::atomic<int> connects = 0;
    auto mcp = MCPClient::testValue();
    mcp.connect = [&, released](const std::string&, const std::vector<std::string>&, std::stop_token) {
        if (++connects == 1) {
            firstStarted.set_value();
            released.wait();
        }
        return MCPServerCapabilities();
    };
    std::atomic<int> lists = 0;
    mcp.listTools = [&](std::stop_token) {
        // The first listTools call comes from the second test, whose connect does not block, so
        // "newer" marks that test's answer.
        const std::string name = ++lists == 1 ? "newer" : "older";
        return std::vector<MCPToolDefinition>{MCPToolDefinition{name, name, std::nullopt, std::nullopt}};
    };
    auto store = storeWith([&](DependencyValues& values) { values.set<MCPClient>(mcp); });
    testing::anotherHolder(store->state().mcpServerCommand).set("/bin/server");
    store->send(Settings::TestMCPConnection{},
                [](Settings::State& s) { s.mcpConnectionStatus = MCPConnectionStatus::connecting(); });
    // The first test is under way before the second starts.
    ASSERT_EQ(firstStarted.get_future().wait_for(30s), std::future_status::ready);
    // The status is already connecting, so the second send changes nothing.
    store->send(Settings::TestMCPConnection{});
    store->receive(Settings::MCPConnectionResult{Names{"newer"}}, [](Settings::State& s) {
        s.mcpConnectionStatus = MCPConnectionStatus::connected();
        s.mcpAvailableTools = {"newer"};
    });
    // Lets the first test finish. Its "older" answer must be dropped, which `finish` checks.
    release.set_value();
    store->finish();
    // Both tests listed tools. Only the newer answer reached the state.
    EXPECT_EQ(lists.load(), 2);
    EXPECT_EQ(store->state().mcpAvailableTools, Names{"newer"});
}

// Starts a connection test of a server that never answers, and waits until the server
// has started and the test waits for it. Answers the server's process id, 0 when it did
// not start.
pid_t testASilentServer(SettingsStore& store, const testing::TempDir& folder) {
    const auto script =
        folder.write("silent-server", "#!/bin/sh\necho $$ > " + (folder / "pid").string() + "\nexec sleep 600\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    testing::anotherHolder(store.state().mcpServerCommand).set(script.string());
    store.send(Settings::TestMCPConnection{},
               [](Settings::State& s) { s.mcpConnectionStatus = MCPConnectionStatus::connecting(); });
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // Waits in real time until the store's clock has a sleeper (the test's wait for the server)
    // and the pid file is written, giving up after 30 seconds.
    while ((store.clock().sleeperCount() == 0 || folder.read("pid").empty()) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    const auto pid = folder.read("pid");
    return pid.empty() ? 0 : std::stoi(pid);
}

TEST_F(SettingsFeatureTest, AServerThatNeverAnswersIsGivenUpAfterThirtySecondsAndStopped) {
    testing::TempDir folder;
    auto store = storeWith([](DependencyValues& values) {
        // A live client with the actor's own limits, so the test's clock decides the timeout.
        values.set<MCPClient>(MCPClient::live(std::make_shared<MCPClientActor>()));
    });
    const pid_t pid = testASilentServer(*store, folder);
    ASSERT_GT(pid, 0);
    // Moving the test clock by the limit ends the wait without real waiting.
    store->advance(Settings::connectionTestLimit);
    const std::string text = MCPError::timedOut("initialize", Settings::connectionTestLimit).what();
    store->receive(Settings::MCPConnectionResult{Failure{text}},
                   [&](Settings::State& s) { s.mcpConnectionStatus = MCPConnectionStatus::error(text); });
    // The timed-out server's process is stopped.
    EXPECT_TRUE(testing::processEnds(pid));
}

// Quitting cancels a test under way: its wait for a silent server ends at once, not at
// the limit, and the server is left for the quit to stop with the client.
TEST_F(SettingsFeatureTest, ACancelledConnectionTestStopsWaitingAtOnce) {
    testing::TempDir folder;
    MCPClientActor::Limits patient;
    // The initialize limit is far above the 30 seconds allowed below, so only the cancellation can
    // end the wait in time.
    patient.initialize = 600s;
    auto actor = std::make_shared<MCPClientActor>(patient);
    auto store = storeWith([&](DependencyValues& values) { values.set<MCPClient>(MCPClient::live(actor)); });
    const pid_t pid = testASilentServer(*store, folder);
    ASSERT_GT(pid, 0);
    // Cancels from another thread, so a wait that does not end fails the check below instead of
    // hanging the test.
    auto cancelled = std::async(std::launch::async, [&] { store->store().cancelAllEffects(); });
    ASSERT_EQ(cancelled.wait_for(30s), std::future_status::ready);
    // Signal 0 only checks that the process still exists.
    EXPECT_EQ(::kill(pid, 0), 0);
    // Disconnecting the client stops the server.
    actor->performDisconnect();
    EXPECT_TRUE(testing::processEnds(pid));
}

}  // namespace
}  // namespace tavlen
