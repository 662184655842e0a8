#pragma once

#include <memory>
#include <mutex>
#include <string>

namespace tavlen {

// One lock per note path, so that the read-modify-writes of one note by tool calls that
// run at the same time follow each other instead of losing each other's text.
class NotePathLocks {
public:
    // Held until the returned lock goes away; other paths are not held up.
    static std::unique_lock<std::mutex> lock(const std::string& path);
};

}  // namespace tavlen
