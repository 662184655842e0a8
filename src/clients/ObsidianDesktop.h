#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tavlen {

// What the note client needs from the desktop: the two choosers and the opening of a URL.
// The desktop layer supplies them (ui/obsidian); the core has none. Each may be called
// from any thread and does its work on the main thread.
struct ObsidianDesktop {
    // Shows a modal folder chooser and waits for it; none when the user cancels.
    std::function<std::optional<std::filesystem::path>()> chooseFolder;
    // Shows a modal chooser of one Markdown file opened at `vault`; none when the user
    // cancels or chooses nothing.
    std::function<std::optional<std::filesystem::path>(const std::filesystem::path& vault)> chooseNote;
    // Hands `url` to the application registered for its scheme, without waiting.
    std::function<void(const std::string& url)> openUrl;

    // Without a desktop: the choosers throw ObsidianError (unavailable), opening does nothing.
    static ObsidianDesktop unavailable();
};

}  // namespace tavlen
