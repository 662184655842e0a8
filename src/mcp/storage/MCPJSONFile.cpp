/*
 * Shared file helpers for the storages. readArray reads and parses a whole file, with depth and
 * trailing-data checks. writeSorted dumps an array with sorted keys and replaces the file.
 * lockForUpdate takes the file's update lock, honouring a stop token. Every failure is turned into
 * an MCPStorageError carrying the caller's label and path, so tools can answer with the message.
 */
#include "mcp/storage/MCPJSONFile.h"

#include "base/AtomicFile.h"
#include "base/ReplacedFile.h"
#include "base/BoundedJson.h"
#include "mcp/storage/MCPStorageError.h"

#include <nlohmann/json.hpp>

#include <chrono>

namespace tavlen {
namespace {

// Maps a parse failure to its message. notJson, and any value not listed, falls through to the
// generic message.
std::string reason(BoundedJson::Failure failure) {
    switch (failure) {
        case BoundedJson::Failure::tooDeep:
            return "JSONの入れ子が深すぎます";
        case BoundedJson::Failure::trailingBytes:
            return "JSONの後に余分なデータがあります";
        case BoundedJson::Failure::notJson:
            break;
    }
    return "JSONではありません";
}

}  // namespace

std::optional<Json> MCPJSONFile::readArray(const std::string& path, const std::string& label) {
    std::optional<std::string> content;
    try {
        content = AtomicFile::read(path);
    } catch (const std::exception& error) {
        throw MCPStorageError::unreadable(label, path, error.what());
    }
    // An absent file is not an error: the caller sees none and treats the list as empty.
    if (!content) return std::nullopt;
    auto parsed = BoundedJson::parse<Json>(*content);
    if (!parsed) throw MCPStorageError::unreadable(label, path, reason(parsed.failure()));
    if (!parsed.value().is_array()) throw MCPStorageError::unreadable(label, path, "JSONの配列ではありません");
    return std::move(parsed.value());
}

void MCPJSONFile::writeSorted(const std::string& path, const Json& array, const std::string& label) {
    try {
        // The plain json type keeps its members in a sorted map: converting sorts every object.
        const nlohmann::json sorted = array;
        // Indented by two spaces and not escaped to ASCII. With replace, invalid UTF-8 is written
        // as U+FFFD instead of making dump throw.
        const std::string text = sorted.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
        // The replaced file is readable and writable by its owner only.
        ReplacedFile::write(path, text, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    } catch (const std::exception& error) {
        throw MCPStorageError::unsaved(label, path, error.what());
    }
}

FileUpdateLock MCPJSONFile::lockForUpdate(const std::string& path, const std::string& label, std::stop_token stop) {
    std::optional<FileUpdateLock> lock;
    try {
        // Without a stop, the kernel's wait, which ends the moment the lock is free.
        if (!stop.stop_possible()) return FileUpdateLock(path);
        // With the latest possible deadline, only a stop request ends the wait, and an empty
        // result means it was stopped.
        lock = FileUpdateLock::tryTakeUntil(path, std::chrono::steady_clock::time_point::max(), stop);
    } catch (const std::exception& error) {
        throw MCPStorageError::unsaved(label, path, error.what());
    }
    if (!lock) throw MCPStorageError::unsaved(label, path, "アプリケーションの終了中です");
    return std::move(*lock);
}

}  // namespace tavlen
