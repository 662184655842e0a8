#pragma once

#include "base/PreferenceKey.h"
#include "model/AIBackend.h"
#include "model/AppTheme.h"

#include <cstdint>
#include <string>

namespace tavlen {

// Every preference tavlen keeps, each under the key it is stored by, with its type and its
// default. The application binds them as shared values; the server only reads them.
struct PreferenceKeys {
    static constexpr PreferenceKey<std::string> openAIApiKey{"openai_api_key", ""};
    static constexpr PreferenceKey<std::string> openAIBaseURL{"openai_base_url", "https://api.openai.com/v1"};
    static constexpr PreferenceKey<std::string> openaiModel{"openai_model", "gpt-4o"};
    static constexpr PreferenceKey<AIBackend> aiBackend{"ai_backend", AIBackend::openAI};
    static constexpr PreferenceKey<std::string> mcpServerCommand{"mcp_server_command", ""};
    static constexpr PreferenceKey<std::string> mcpServerArgs{"mcp_server_args", ""};  // separated by spaces
    // "" while no vault is chosen.
    static constexpr PreferenceKey<std::string> obsidianVaultPath{"obsidian_vault_path", ""};
    // The chosen vault folder's path, kept by the folder chooser.
    static constexpr PreferenceKey<std::string> obsidianVaultBookmark{"obsidian_vault_bookmark", ""};
    static constexpr PreferenceKey<std::int64_t> focusDuration{"focus_duration", 25};  // minutes
    static constexpr PreferenceKey<std::int64_t> shortBreakDuration{"short_break_duration", 5};
    static constexpr PreferenceKey<std::int64_t> longBreakDuration{"long_break_duration", 15};
    static constexpr PreferenceKey<bool> autoStartNextSession{"auto_start_next_session", true};
    static constexpr PreferenceKey<AppTheme> appTheme{"app_theme", AppTheme::dark};
    static constexpr PreferenceKey<std::string> gitRepoPaths{"git_repo_paths", ""};  // joined by "|"
};

}  // namespace tavlen
