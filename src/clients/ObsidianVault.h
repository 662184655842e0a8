#pragma once

#include "base/Date.h"
#include "base/LocalCalendar.h"
#include "model/ObsidianFileInfo.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavlen {

// The note client's work on the files of a vault folder, without any desktop. Notes are
// named by paths relative to the vault; a path that would lead out of it (absolute, "..",
// a symbolic link pointing outside) is refused with ObsidianError. Texts are compared as
// the user sees them: canonically equivalent forms are equal, lengths count graphemes.
// Every operation may run on any thread; nothing is cached.
class ObsidianVault {
public:
    // The relative path of the Markdown note meant by a title or a path, or none. A name
    // without "/" matches a file of that name anywhere (".md" added unless present), the most
    // recently modified winning; a name with "/" matches the first path ending with it at a folder
    // boundary. Hidden entries and links leading out of the vault are skipped
    // (NoteFinder::assistantNote). Never throws.
    static std::optional<std::string> findNote(const std::filesystem::path& vault, std::string_view name);

    // The note's whole text. Throws std::system_error when it is missing, unreadable, a
    // folder or not valid UTF-8.
    static std::string readNote(const std::filesystem::path& vault, std::string_view relativePath);

    // Replaces or creates the note atomically, keeping an existing note's permissions.
    // Folders are not created. Throws std::system_error; the old note is then intact.
    static void writeNote(const std::filesystem::path& vault, std::string_view relativePath, std::string_view content);

    // Writes `content` unless the note changed since the caller last saw `lastKnown`: then
    // only what is new is appended (see mergedText). Throws as readNote and writeNote.
    static void writeNoteWithMerge(const std::filesystem::path& vault, std::string_view relativePath,
                                   std::string_view content, const std::optional<std::string>& lastKnown);

    // What a merge write leaves in a note that holds `existing`; none when the note stays
    // as it is. The content replaces a note the caller saw last (or has no last known text
    // of); a note changed since keeps its text, and content that does not continue what the
    // caller saw goes after a "---" separator line.
    static std::optional<std::string> mergedText(std::string_view existing, std::string_view content,
                                                 const std::optional<std::string>& lastKnown);

    // The notes and canvases of `types` modified on the day of `calendar` holding `day`,
    // newest first (equal dates in walk order), with their text when `includeContent`
    // (a canvas's text cards), as DayFiles lists them; links leading out of the vault are
    // passed over. Never throws: what cannot be read is skipped or has no content.
    static std::vector<ObsidianFileInfo> listFilesByDate(const std::filesystem::path& vault, Date day,
                                                         const LocalCalendar& calendar,
                                                         const std::vector<ObsidianFileInfo::FileType>& types,
                                                         bool includeContent);
};

}  // namespace tavlen
