#pragma once

#include "base/Date.h"
#include "clients/ObsidianChangeStream.h"
#include "clients/ObsidianDesktop.h"
#include "model/ObsidianFileInfo.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavlen {

// The only way into the user's note vault. The vault folder comes with every call (the
// client keeps none); a note is named by its path relative to it. Each operation may be
// called from any thread and replaced on its own. Operations that can fail throw
// std::system_error (the file system's errors) or ObsidianError (a cancelled chooser, no
// desktop, a path leading out of the vault); what() is the description callers print.
//
// Also its own dependency key: dependency<ObsidianClient>(). The core cannot show choosers
// or open URLs; the application overrides the key with QtObsidianDesktop::client() (ui/).
struct ObsidianClient {
    using Path = std::filesystem::path;

    // Lets the user choose the vault folder and keeps its path as the vault bookmark
    // preference; throws ObsidianError (cancelled) when the user cancels.
    std::function<Path()> requestVaultAccess;
    // Asks the note application to open a note by name or relative path. Never throws.
    std::function<void(const std::string& note)> openNote;
    std::function<std::string(const Path& vault, const std::string& relativePath)> readNote;
    // Never throws; none when nothing matches.
    std::function<std::optional<std::string>(const Path& vault, const std::string& name)> findNote;
    std::function<void(const Path& vault, const std::string& relativePath, const std::string& content)> writeNote;
    std::function<void(const Path& vault, const std::string& relativePath, const std::string& content,
                       const std::optional<std::string>& lastKnownContent)>
        writeNoteWithMerge;
    // Lets the user choose a note inside the vault and answers its relative path; throws
    // ObsidianError (cancelled) on cancel or for a file outside the vault.
    std::function<std::string(const Path& vault)> pickNote;
    // Never throws; a folder that cannot be watched gives a finished stream.
    std::function<std::shared_ptr<ObsidianChangeStream>(const Path& folder)> monitorVault;
    // The day is one of CalendarKey's calendar. Never throws.
    std::function<std::vector<ObsidianFileInfo>(
        const Path& vault, Date day, const std::vector<ObsidianFileInfo::FileType>& types, bool includeContent)>
        listFilesByDate;
    // Never throws.
    std::function<std::string(const std::string& canvasText)> extractCanvasText;

    using Value = ObsidianClient;
    // The file operations, with `desktop` for the choosers and the opening of notes.
    static ObsidianClient live(ObsidianDesktop desktop);
    // The file operations without a desktop: the choosers throw, opening does nothing.
    static ObsidianClient liveValue();
    // Fixed answers that touch nothing.
    static ObsidianClient testValue();

    // "obsidian://open?file=" and the note percent-encoded as a URL path, with "&", "=" and
    // "+" encoded too so that they cannot end the value; none when `note` is not UTF-8.
    static std::optional<std::string> openNoteUrl(std::string_view note);
};

}  // namespace tavlen
