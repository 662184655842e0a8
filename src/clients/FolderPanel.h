#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tavlen {

// A modal chooser of one folder, shown with a message. The desktop layer supplies it
// (ui/settings); the core has none.
//
// Also its own dependency key: dependency<FolderPanel>().
struct FolderPanel {
    // Shows the chooser and waits for it, from any thread; none when the user cancels.
    std::function<std::optional<std::filesystem::path>(const std::string& message)> chooseFolder;

    using Value = FolderPanel;
    // No desktop: nothing is ever chosen.
    static FolderPanel liveValue();
    // Nothing is ever chosen; touches nothing.
    static FolderPanel testValue();
};

}  // namespace tavlen
