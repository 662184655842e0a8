/*
 * Builds the messages of storage errors. An unreadable file gets a message that states the file
 * was not changed. A failed save gets its text from UnsavedFiles.
 */
#include "mcp/storage/MCPStorageError.h"

#include "base/UnsavedFiles.h"
#include "base/Utf8.h"

namespace tavlen {

MCPStorageError MCPStorageError::unreadable(const std::string& label, const std::string& path, const std::string& why) {
    // Path and cause are made valid UTF-8, so the message can go into a JSON answer.
    return MCPStorageError(label + " '" + Utf8::makeValid(path) + "' を読み取れませんでした（" + Utf8::makeValid(why) +
                           "）。ファイルは変更していません。");
}

MCPStorageError MCPStorageError::unsaved(const std::string& label, const std::string& path, const std::string& why) {
    return MCPStorageError(UnsavedFiles::File{label, path, why}.text());
}

}  // namespace tavlen
