#include "mcp/config/MCPServerConfig.h"

#include "base/AppPaths.h"
#include "base/AtomicFile.h"
#include "base/BoundedJson.h"
#include "base/PreferenceCoding.h"
#include "base/Utf8.h"
#include "model/PreferenceKeys.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>

namespace tavlen {
namespace {

constexpr std::size_t preferencesReadLimit = std::size_t{16} << 20;

// The preferences object, or none when the file is missing or holds no JSON object. The
// file is only read here: the server mode must not write the user's preferences.
std::optional<nlohmann::json> readPreferences() {
    try {
        const auto content = AtomicFile::read(AppPaths::preferencesFile(), preferencesReadLimit);
        if (!content) return std::nullopt;
        auto parsed = BoundedJson::parse<nlohmann::json>(*content);
        if (!parsed || !parsed.value().is_object()) return std::nullopt;
        return std::move(parsed.value());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The value stored under `key`, or none when it is missing or of another kind.
template <class T>
std::optional<T> storedValue(const nlohmann::json& preferences, const PreferenceKey<T>& key) {
    const auto found = preferences.find(key.name);
    if (found == preferences.end()) return std::nullopt;
    return PreferenceCoding<T>::decode(*found);
}

}  // namespace

std::optional<std::string> MCPServerConfig::vaultPathArgument(const std::vector<std::string>& arguments) {
    std::optional<std::string> value;
    for (std::size_t index = 1; index < arguments.size();) {
        if (arguments[index] == "--vault-path" && index + 1 < arguments.size()) {
            value = arguments[index + 1];
            index += 2;
        } else {
            index += 1;
        }
    }
    return value;
}

MCPServerConfig MCPServerConfig::parse(const std::vector<std::string>& arguments) {
    std::optional<std::string> candidate = vaultPathArgument(arguments);
    // The user defaults of the desktop are the preferences file on this platform.
    if (!candidate || candidate->empty()) {
        if (const auto preferences = readPreferences()) {
            candidate = storedValue(*preferences, PreferenceKeys::obsidianVaultPath);
        }
    }

    if (candidate && !candidate->empty()) {
        // Taken from the current folder once, here: the vault tools need an absolute path.
        std::error_code error;
        const auto absolute = std::filesystem::absolute(*candidate, error);
        if (!error) candidate = absolute.string();
        const std::string notice = "MCP: vault path detected: " + Utf8::makeValid(*candidate) + "\n";
        std::fputs(notice.c_str(), stderr);
    } else {
        std::fputs("MCP: warning - no Obsidian vault path found. Obsidian tools will be unavailable.\n", stderr);
    }

    MCPServerConfig config;
    config.vaultPath = std::move(candidate);
    config.tasksPath = AppPaths::tasksFile().string();
    config.sessionRecordsPath = AppPaths::sessionRecordsFile().string();
    return config;
}

}  // namespace tavlen
