#pragma once

#include <stdexcept>
#include <string>

namespace tavlen {

// A storage file that exists but cannot be read, or a save that failed. The message is
// the result text a tool answers with.
class MCPStorageError : public std::runtime_error {
public:
    explicit MCPStorageError(const std::string& message) : std::runtime_error(message) {}

    // `label` names the kind of file ("タスクファイル"); `why` is the cause.
    static MCPStorageError unreadable(const std::string& label, const std::string& path, const std::string& why);
    static MCPStorageError unsaved(const std::string& label, const std::string& path, const std::string& why);
};

}  // namespace tavlen
