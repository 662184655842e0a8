#pragma once

#include "base/Effect.h"
#include "base/Failure.h"
#include "base/Shared.h"
#include "base/SharedValueSource.h"
#include "features/settings/MCPConnectionStatus.h"
#include "model/AIBackend.h"
#include "model/AppTheme.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace tavlen {

// The settings: the user's preferences, each a shared value that every other holder of
// its key (the timer, the task list, the assistant) sees at once, and the outcome of the
// settings' own work: the vault chooser, the model list, the repository list and the MCP
// connection test. The form changes a preference only by sending its `...Changed` action.
//
// Each of the model list, the repository choice and the connection test runs one at a
// time: starting another drops the answer of the one before, so a late answer never
// overwrites a newer one.
class SettingsFeature {
public:
    using AIBackend = tavlen::AIBackend;
    using MCPConnectionStatus = tavlen::MCPConnectionStatus;

    // The connection test gives up after this long and stops the server.
    static constexpr std::chrono::seconds connectionTestLimit{30};

    struct State {
        // Binds the preferences in the order of the fields, in the current dependencies' source.
        State();
        explicit State(const SharedValueSource& source);

        Shared<std::string> openAIApiKey;
        Shared<std::string> openAIBaseURL;
        Shared<std::string> obsidianVaultPath;  // "" while no vault is chosen
        Shared<std::string> openaiModel;
        Shared<std::int64_t> focusDurationMin;
        Shared<std::int64_t> shortBreakDurationMin;
        Shared<std::int64_t> longBreakDurationMin;
        Shared<AppTheme> appTheme;
        Shared<bool> autoStartNextSession;
        Shared<AIBackend> aiBackend;
        Shared<std::string> mcpServerCommand;
        Shared<std::string> mcpServerArgs;  // separated by spaces
        MCPConnectionStatus mcpConnectionStatus;
        std::vector<std::string> mcpAvailableTools;
        Shared<std::string> gitRepoPathsRaw;  // joined by "|"
        std::vector<std::string> availableModels{"gpt-4o", "gpt-4o-mini", "gpt-3.5-turbo"};

        // The repositories as listed and used, read the Git client's way.
        std::vector<std::string> gitRepoPaths() const;

        bool operator==(const State&) const = default;
    };

    // A control of the form changed the preference held in `field`.
    template <class T, Shared<T> State::*field>
    struct PreferenceChanged {
        T value;
        bool operator==(const PreferenceChanged&) const = default;
    };
    using AppThemeChanged = PreferenceChanged<AppTheme, &State::appTheme>;
    using FocusDurationChanged = PreferenceChanged<std::int64_t, &State::focusDurationMin>;
    using ShortBreakDurationChanged = PreferenceChanged<std::int64_t, &State::shortBreakDurationMin>;
    using LongBreakDurationChanged = PreferenceChanged<std::int64_t, &State::longBreakDurationMin>;
    using AutoStartNextSessionChanged = PreferenceChanged<bool, &State::autoStartNextSession>;
    using OpenAIApiKeyChanged = PreferenceChanged<std::string, &State::openAIApiKey>;
    using OpenAIBaseURLChanged = PreferenceChanged<std::string, &State::openAIBaseURL>;
    using OpenAIModelChanged = PreferenceChanged<std::string, &State::openaiModel>;
    using AIBackendChanged = PreferenceChanged<AIBackend, &State::aiBackend>;
    using MCPServerCommandChanged = PreferenceChanged<std::string, &State::mcpServerCommand>;
    using MCPServerArgsChanged = PreferenceChanged<std::string, &State::mcpServerArgs>;

    struct SelectVaultTapped {
        bool operator==(const SelectVaultTapped&) const = default;
    };
    struct VaultSelected {
        Outcome<std::string> result;  // the folder's path
        bool operator==(const VaultSelected&) const = default;
    };
    struct LoadModelsTapped {
        bool operator==(const LoadModelsTapped&) const = default;
    };
    struct ModelsLoaded {
        Outcome<std::vector<std::string>> result;
        bool operator==(const ModelsLoaded&) const = default;
    };
    struct SelectGitRepoTapped {
        bool operator==(const SelectGitRepoTapped&) const = default;
    };
    struct GitRepoSelected {
        Outcome<std::string> result;  // the repository's path
        bool operator==(const GitRepoSelected&) const = default;
    };
    struct RemoveGitRepo {
        std::string path;
        bool operator==(const RemoveGitRepo&) const = default;
    };
    struct TestMCPConnection {
        bool operator==(const TestMCPConnection&) const = default;
    };
    struct MCPConnectionResult {
        Outcome<std::vector<std::string>> result;  // the tools' names
        bool operator==(const MCPConnectionResult&) const = default;
    };

    using Action =
        std::variant<AppThemeChanged, FocusDurationChanged, ShortBreakDurationChanged, LongBreakDurationChanged,
                     AutoStartNextSessionChanged, OpenAIApiKeyChanged, OpenAIBaseURLChanged, OpenAIModelChanged,
                     AIBackendChanged, MCPServerCommandChanged, MCPServerArgsChanged, SelectVaultTapped, VaultSelected,
                     LoadModelsTapped, ModelsLoaded, SelectGitRepoTapped, GitRepoSelected, RemoveGitRepo,
                     TestMCPConnection, MCPConnectionResult>;

    // Resolves the note, Git, chat and MCP clients, the folder panel and the clock while
    // reducing.
    Effect<Action> reduce(State& state, const Action& action);

    // The server's arguments: the pieces between single spaces, empty ones dropped.
    static std::vector<std::string> serverArguments(const std::string& text);

private:
    using Result = Effect<Action>;

    template <class T, Shared<T> State::*field>
    Result on(State&, const PreferenceChanged<T, field>&);
    Result on(State&, const SelectVaultTapped&);
    Result on(State&, const VaultSelected&);
    Result on(State&, const LoadModelsTapped&);
    Result on(State&, const ModelsLoaded&);
    Result on(State&, const SelectGitRepoTapped&);
    Result on(State&, const GitRepoSelected&);
    Result on(State&, const RemoveGitRepo&);
    Result on(State&, const TestMCPConnection&);
    Result on(State&, const MCPConnectionResult&);
};

}  // namespace tavlen
