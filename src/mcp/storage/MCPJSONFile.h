#pragma once

#include "base/FileUpdateLock.h"
#include "model/Json.h"

#include <optional>
#include <stop_token>
#include <string>

namespace tavlen {

// The whole-file JSON arrays of the server's storages.
class MCPJSONFile {
public:
    // The JSON array of the file; none when there is no file. Throws MCPStorageError,
    // naming the file as `label`, when the file exists but cannot be read or holds no
    // JSON array.
    static std::optional<Json> readArray(const std::string& path, const std::string& label);

    // Replaces the file atomically with `array` indented and with the members of every
    // object sorted by key; creates the missing folders. Throws MCPStorageError on failure.
    static void writeSorted(const std::string& path, const Json& array, const std::string& label);

    // The update lock of the file (FileUpdateLock), waited for until it is free. With a
    // `stop` that can be requested, the wait ends there: a request is given up before its
    // write when the application quits meanwhile, however long another holds the file.
    // Throws MCPStorageError when the lock cannot be taken or the wait was stopped.
    [[nodiscard]] static FileUpdateLock lockForUpdate(const std::string& path, const std::string& label,
                                                      std::stop_token stop);
};

}  // namespace tavlen
