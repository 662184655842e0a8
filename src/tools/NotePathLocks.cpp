#include "tools/NotePathLocks.h"

#include <map>

namespace tavlen {

std::unique_lock<std::mutex> NotePathLocks::lock(const std::string& path) {
    // Entries are kept for the life of the process: one small mutex per note the
    // assistant has edited, and a mutex that is never destroyed cannot be destroyed
    // while held.
    static std::mutex tableMutex;
    static std::map<std::string, std::unique_ptr<std::mutex>> table;
    std::mutex* mutex = nullptr;
    {
        std::lock_guard guard(tableMutex);
        auto& slot = table[path];
        if (!slot) slot = std::make_unique<std::mutex>();
        mutex = slot.get();
    }
    return std::unique_lock(*mutex);
}

}  // namespace tavlen
