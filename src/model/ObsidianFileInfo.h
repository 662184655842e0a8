#pragma once

#include "base/Date.h"
#include "model/Json.h"

#include <optional>
#include <string>
#include <string_view>

namespace tavlen {

// One note or canvas of a vault, as the files of a day list it.
struct ObsidianFileInfo {
    // Named by its file extension.
    enum class FileType { markdown, canvas };

    std::string relativePath;  // below the vault folder, "/" between folders
    FileType fileType = FileType::markdown;
    Date modificationDate;
    std::optional<std::string> content;  // a canvas's text cards; none when not asked for or unreadable

    bool operator==(const ObsidianFileInfo&) const = default;

    // "md" and "canvas".
    static std::string_view rawValue(FileType type);
    // Exact raw values only.
    static std::optional<FileType> fileTypeFromRaw(std::string_view raw);

    // The object keyed by the field names; content left out when none.
    Json toJson() const;
    // Throws JsonError for a missing or mistyped key or an unknown file type.
    static ObsidianFileInfo fromJson(const Json& json);
};

}  // namespace tavlen
