#include "mcp/storage/MCPJSONFile.h"

#include "base/AtomicFile.h"
#include "mcp/storage/MCPStorageError.h"

#include <nlohmann/json.hpp>

namespace tavlen {
std::optional<Json> MCPJSONFile::readArray(const std::string& path, const std::string& label) {
    std::optional<std::string> content;
    try {
        content = AtomicFile::read(path);
    } catch (const std::exception& error) {
        throw MCPStorageError::unreadable(label, path, error.what());
    }
    if (!content) return std::nullopt;
    Json parsed = Json::parse(*content, nullptr, false);
    if (parsed.is_discarded()) throw MCPStorageError::unreadable(label, path, "JSONではありません");
    if (!parsed.is_array()) throw MCPStorageError::unreadable(label, path, "JSONの配列ではありません");
    return parsed;
}

void MCPJSONFile::writeSorted(const std::string& path, const Json& array, const std::string& label) {
    try {
        // The plain json type keeps its members in a sorted map: converting sorts every object.
        const nlohmann::json sorted = array;
        const std::string text = sorted.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
        AtomicFile::write(path, text, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    } catch (const std::exception& error) {
        throw MCPStorageError::unsaved(label, path, error.what());
    }
}

}  // namespace tavlen
