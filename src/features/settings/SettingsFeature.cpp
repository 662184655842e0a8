/*
 * Reduces the settings form's actions: preference edits write straight into their shared values,
 * while taps start effects that call the vault chooser, the model service, the folder panel with a
 * Git check, or the MCP client, each answering later with a result action that its own handler
 * reads. reduce hands every action by type to one overload of on. The model load, repository
 * choice and connection test are cancellable under separate ids with cancel-in-flight. Failures
 * come back as Failure values and are printed to standard output or shown as the MCP status.
 */
#include "features/settings/SettingsFeature.h"

#include "base/Dependencies.h"
#include "base/StandardDependencies.h"
#include "clients/FolderPanel.h"
#include "clients/ObsidianClient.h"
#include "clients/git/GitClient.h"
#include "clients/git/GitRepoList.h"
#include "clients/mcp/MCPClient.h"
#include "clients/mcp/MCPError.h"
#include "clients/openai/OpenAIClient.h"
#include "model/PreferenceKeys.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <stop_token>
#include <thread>

namespace tavlen {
namespace {

using SettingsAction = SettingsFeature::Action;
using SettingsEffect = Effect<SettingsAction>;

// One id per kind of long-running effect, so a new request cancels only the earlier one of the
// same kind.
enum class SettingsCancelID { models, gitRepo, connectionTest };

// The description of the exception being handled.
Failure currentFailure() {
    // Only valid inside a catch handler: the bare rethrow lets the handlers below read the
    // exception currently being handled.
    try {
        throw;
    } catch (const std::exception& error) {
        return Failure{error.what()};
    } catch (...) {
        return Failure{"unknown error"};
    }
}

// One line on standard output.
void say(const std::string& prefix, const std::string& text) {
    const std::string line = prefix + text + "\n";
    // Prefix, text and newline go out in one fwrite call, then are flushed.
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

// Connects, lists the tools, and answers their names. Gives up after the limit or at
// once when `cancelled` is requested, and stops a server that failed: a server that does
// not answer its greeting would otherwise keep running, unused, until the next connect.
Outcome<std::vector<std::string>> testConnection(const MCPClient& mcp, Clock& clock, const std::string& command,
                                                  const std::vector<std::string>& arguments,
                                                  const std::stop_token& cancelled) {
    // Names the request being waited on, "initialize" or "tools/list", for the timeout message.
    std::atomic<const char*> step = "initialize";
    // Set only by the watchdog, so a timeout can be told apart from a cancel or a server error.
    std::atomic<bool> gaveUp = false;
    // Ends the waits for the server: on a cancel, or when the limit has passed.
    std::stop_source giveUp;
    // Ends the watchdog's sleep, whether the test finished on its own or was cancelled.
    std::stop_source finished;
    // A cancel of the effect ends both the client's waits and the watchdog's sleep.
    std::stop_callback onCancel(cancelled, [&] {
        giveUp.request_stop();
        finished.request_stop();
    });
    // When the clock's sleep over the limit returns true, records the timeout and ends the
    // client's waits through giveUp.
    std::jthread watchdog([&, stop = finished.get_token()] {
        if (clock.sleep(SettingsFeature::connectionTestLimit, stop)) {
            gaveUp = true;
            giveUp.request_stop();
        }
    });
    Outcome<std::vector<std::string>> outcome;
    try {
        // Both calls take giveUp's token, so a cancel or the watchdog interrupts whichever one is
        // waiting.
        mcp.connect(command, arguments, giveUp.get_token());
        step = "tools/list";
        std::vector<std::string> names;
        for (const auto& tool : mcp.listTools(giveUp.get_token())) names.push_back(tool.name);
        outcome = std::move(names);
    } catch (...) {
        outcome = currentFailure();
    }
    // Ends the watchdog's sleep before the join; otherwise the join would wait until that sleep
    // ended, even after a quick answer.
    finished.request_stop();
    watchdog.join();
    const bool failed = std::holds_alternative<Failure>(outcome);
    // A failure while gaveUp is set is reported as a timeout at the recorded step, replacing
    // whatever error the interrupted call raised.
    if (failed && gaveUp) outcome = Failure{MCPError::timedOut(step.load(), SettingsFeature::connectionTestLimit).what()};
    // A newer test owns the client once this one is cancelled.
    if (failed && !cancelled.stop_requested()) mcp.disconnect();
    return outcome;
}

}  // namespace

// Takes the value source from the current dependencies, so it must be built where those are set.
SettingsFeature::State::State() : State(dependency<SharedValueSource>()) {}

// Each shared field binds to its preference key; mcpConnectionStatus, mcpAvailableTools and
// availableModels keep their defaults.
SettingsFeature::State::State(const SharedValueSource& source)
    : openAIApiKey(source.preference(PreferenceKeys::openAIApiKey)),
      openAIBaseURL(source.preference(PreferenceKeys::openAIBaseURL)),
      obsidianVaultPath(source.preference(PreferenceKeys::obsidianVaultPath)),
      openaiModel(source.preference(PreferenceKeys::openaiModel)),
      focusDurationMin(source.preference(PreferenceKeys::focusDuration)),
      shortBreakDurationMin(source.preference(PreferenceKeys::shortBreakDuration)),
      longBreakDurationMin(source.preference(PreferenceKeys::longBreakDuration)),
      appTheme(source.preference(PreferenceKeys::appTheme)),
      autoStartNextSession(source.preference(PreferenceKeys::autoStartNextSession)),
      aiBackend(source.preference(PreferenceKeys::aiBackend)),
      mcpServerCommand(source.preference(PreferenceKeys::mcpServerCommand)),
      mcpServerArgs(source.preference(PreferenceKeys::mcpServerArgs)),
      gitRepoPathsRaw(source.preference(PreferenceKeys::gitRepoPaths)) {}

// Parses the stored text on every call, so it reflects the shared value as it is now.
std::vector<std::string> SettingsFeature::State::gitRepoPaths() const { return GitRepoList::parse(gitRepoPathsRaw.get()); }

std::vector<std::string> SettingsFeature::serverArguments(const std::string& text) {
    std::vector<std::string> arguments;
    std::size_t start = 0;
    // Example: "a  b" yields {"a", "b"}, because the empty piece between the two spaces is
    // skipped; an empty text yields no arguments.
    while (start <= text.size()) {
        auto end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) arguments.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}

// One handler serves every PreferenceChanged alias: the member pointer in the action's type picks
// the shared field to set.
template <class T, Shared<T> SettingsFeature::State::*field>
SettingsEffect SettingsFeature::on(State& state, const PreferenceChanged<T, field>& action) {
    (state.*field).set(action.value);
    return SettingsEffect::none();
}

SettingsEffect SettingsFeature::reduce(State& state, const SettingsAction& action) {
    // Overload resolution on the held alternative picks the handler, so each alternative of Action
    // needs an on overload.
    return std::visit([&](const auto& a) { return on(state, a); }, action);
}

SettingsEffect SettingsFeature::on(State&, const SelectVaultTapped&) {
    // Resolved while reducing and captured by value, so the effect does not look up dependencies
    // itself.
    auto obsidian = dependency<ObsidianClient>();
    return SettingsEffect::run([obsidian](const Send<SettingsAction>& send) {
        try {
            // Any exception from the access request comes back as a Failure in VaultSelected
            // instead of escaping the effect.
            send(VaultSelected{obsidian.requestVaultAccess().string()});
        } catch (...) {
            send(VaultSelected{currentFailure()});
        }
    });
}

SettingsEffect SettingsFeature::on(State& state, const VaultSelected& action) {
    if (const auto* failure = std::get_if<Failure>(&action.result)) {
        say("Failed to select vault: ", failure->description);
    } else {
        state.obsidianVaultPath.withLock([&](std::string& path) { path = std::get<std::string>(action.result); });
    }
    return SettingsEffect::none();
}

SettingsEffect SettingsFeature::on(State& state, const LoadModelsTapped&) {
    const auto key = state.openAIApiKey.get();
    // Without a key no request is made, and availableModels keeps its current list.
    if (key.empty()) return SettingsEffect::none();
    auto openAI = dependency<OpenAIClient>();
    // Key and base URL are read at the tap, so later edits do not change this request; the stop
    // token lets a newer load abort the fetch.
    return SettingsEffect::run([openAI, key, baseURL = state.openAIBaseURL.get()](const Send<SettingsAction>& send) {
               try {
                   send(ModelsLoaded{openAI.fetchModels(key, baseURL, send.stopToken())});
               } catch (...) {
                   send(ModelsLoaded{currentFailure()});
               }
           })
        .cancellable(SettingsCancelID::models, /*cancelInFlight=*/true);
}

SettingsEffect SettingsFeature::on(State& state, const ModelsLoaded& action) {
    if (const auto* failure = std::get_if<Failure>(&action.result)) {
        say("Failed to load models: ", failure->description);
        return SettingsEffect::none();
    }
    const auto& models = std::get<std::vector<std::string>>(action.result);
    // A wrong key or address answers with no models; that must not cost the chosen one.
    if (models.empty()) {
        say("Failed to load models: ", "the service listed no chat models");
        return SettingsEffect::none();
    }
    state.availableModels = models;
    state.openaiModel.withLock([&](std::string& model) {
        // Keeps the chosen model if the new list has it and otherwise falls back to the first
        // listed, checking and writing under one lock.
        if (std::find(models.begin(), models.end(), model) == models.end()) model = models.front();
    });
    return SettingsEffect::none();
}

SettingsEffect SettingsFeature::on(State&, const SelectGitRepoTapped&) {
    auto panel = dependency<FolderPanel>();
    auto git = dependency<GitClient>();
    return SettingsEffect::run([panel, git](const Send<SettingsAction>& send) {
               try {
                   const auto chosen = panel.chooseFolder("Gitリポジトリを選択してください");
                   // When chooseFolder returns none, nothing is sent and the state stays as it is.
                   if (!chosen) return;
                   const auto path = chosen->string();
                   // Only a path the Git client validates is sent as a path; any other becomes a
                   // Failure that names it.
                   if (git.validateRepo(path)) {
                       send(GitRepoSelected{path});
                   } else {
                       send(GitRepoSelected{Failure{"not a Git repository: " + path}});
                   }
               } catch (...) {
                   send(GitRepoSelected{currentFailure()});
               }
           })
        .cancellable(SettingsCancelID::gitRepo, /*cancelInFlight=*/true);
}

SettingsEffect SettingsFeature::on(State&, const GitRepoSelected& action) {
    if (const auto* failure = std::get_if<Failure>(&action.result)) {
        say("Failed to select git repo: ", failure->description);
        return SettingsEffect::none();
    }
    const auto& path = std::get<std::string>(action.result);
    // The stored list separates paths with "|": such a path would come back as two.
    if (path.find('|') != std::string::npos) {
        say("Failed to select git repo: ", "a path holding \"|\" cannot be listed: " + path);
        return SettingsEffect::none();
    }
    // The shared value takes the client's write over before the call returns.
    dependency<GitClient>().addRepoPath(path);
    return SettingsEffect::none();
}

SettingsEffect SettingsFeature::on(State&, const RemoveGitRepo& action) {
    // Removal goes through the Git client, as adding does, rather than editing gitRepoPathsRaw
    // here.
    dependency<GitClient>().removeRepoPath(action.path);
    return SettingsEffect::none();
}

SettingsEffect SettingsFeature::on(State& state, const TestMCPConnection&) {
    const auto command = state.mcpServerCommand.get();
    // An empty command fails at once with an error status and starts no effect.
    if (command.empty()) {
        state.mcpConnectionStatus = MCPConnectionStatus::error("Server command is empty");
        return SettingsEffect::none();
    }
    // Shows connecting until MCPConnectionResult arrives; the arguments are split from the stored
    // text at this moment.
    state.mcpConnectionStatus = MCPConnectionStatus::connecting();
    auto mcp = dependency<MCPClient>();
    auto clock = dependency<ClockKey>();
    return SettingsEffect::run([mcp, clock, command, arguments = serverArguments(state.mcpServerArgs.get())](
                                   const Send<SettingsAction>& send) {
               // The send's stop token is the cancel that testConnection watches, so a newer test
               // ends this one's waits.
               send(MCPConnectionResult{testConnection(mcp, *clock, command, arguments, send.stopToken())});
           })
        .cancellable(SettingsCancelID::connectionTest, /*cancelInFlight=*/true);
}

SettingsEffect SettingsFeature::on(State& state, const MCPConnectionResult& action) {
    if (const auto* failure = std::get_if<Failure>(&action.result)) {
        // A failure clears the tool list, so names from an earlier success do not appear beside
        // the error.
        state.mcpConnectionStatus = MCPConnectionStatus::error(failure->description);
        state.mcpAvailableTools.clear();
    } else {
        state.mcpConnectionStatus = MCPConnectionStatus::connected();
        state.mcpAvailableTools = std::get<std::vector<std::string>>(action.result);
    }
    return SettingsEffect::none();
}

}  // namespace tavlen
