#pragma once

#include "base/Shared.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tavlen {

// The files whose changes could not be written, and why: a file is listed from a failed
// write until a write of it succeeds, while its changes wait in memory. The writers keep
// the list; the application shows it and says it at quit.
struct UnsavedFiles {
    struct File {
        // What the user calls the file ("タスクファイル").
        std::string label;
        std::filesystem::path path;
        // The cause, as the system reports it.
        std::string why;

        // "<label> '<path>' の保存に失敗しました（<why>）。"
        std::string text() const;
        bool operator==(const File&) const = default;
    };

    std::vector<File> files;

    // Lists `file` in place of what was said of its path before.
    void add(File file);
    void remove(const std::filesystem::path& path);
    // Each file's text, one a line.
    std::string text() const;

    // The process's one list; like every shared value it tells its observers on the main thread.
    static Shared<UnsavedFiles> shared();

    bool operator==(const UnsavedFiles&) const = default;
};

}  // namespace tavlen
