/*
 * Converts a vault file entry to JSON and back. The file type is stored as its extension text and
 * the modification date as seconds through JsonFields.
 */
#include "model/ObsidianFileInfo.h"

#include "model/JsonFields.h"

namespace tavlen {

// Any value other than canvas maps to "md".
std::string_view ObsidianFileInfo::rawValue(FileType type) { return type == FileType::canvas ? "canvas" : "md"; }

std::optional<ObsidianFileInfo::FileType> ObsidianFileInfo::fileTypeFromRaw(std::string_view raw) {
    if (raw == "md") return FileType::markdown;
    if (raw == "canvas") return FileType::canvas;
    return std::nullopt;
}

Json ObsidianFileInfo::toJson() const {
    Json json = Json::object();
    json["relativePath"] = relativePath;
    json["fileType"] = std::string(rawValue(fileType));
    // A non-finite date throws JsonError naming the key instead of writing null.
    json["modificationDate"] = JsonFields::write(modificationDate, "modificationDate");
    JsonFields::writeOptional(json, "content", content);
    return json;
}

ObsidianFileInfo ObsidianFileInfo::fromJson(const Json& json) {
    const Json& object = JsonFields::object(json, "file info");
    ObsidianFileInfo info;
    info.relativePath = JsonFields::required<std::string>(object, "relativePath");
    const auto raw = JsonFields::required<std::string>(object, "fileType");
    const auto type = fileTypeFromRaw(raw);
    // An unknown type such as "txt" throws; the text is quoted via dump with invalid UTF-8
    // replaced.
    if (!type)
        throw JsonError("\"fileType\": unknown file type " +
                        Json(raw).dump(-1, ' ', false, Json::error_handler_t::replace));
    info.fileType = *type;
    // Keys are read in order, so a bad fileType is reported before a missing date.
    info.modificationDate = JsonFields::required<Date>(object, "modificationDate");
    info.content = JsonFields::optional<std::string>(object, "content");
    return info;
}

}  // namespace tavlen
