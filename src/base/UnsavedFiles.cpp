#include "base/UnsavedFiles.h"

#include "base/MemoryStorage.h"
#include "base/Utf8.h"

#include <algorithm>

namespace tavlen {

std::string UnsavedFiles::File::text() const {
    return label + " '" + Utf8::makeValid(path.string()) + "' の保存に失敗しました（" + Utf8::makeValid(why) + "）。";
}

void UnsavedFiles::add(File file) {
    const auto found = std::find_if(files.begin(), files.end(), [&](const File& f) { return f.path == file.path; });
    if (found == files.end()) {
        files.push_back(std::move(file));
    } else {
        *found = std::move(file);
    }
}

void UnsavedFiles::remove(const std::filesystem::path& path) {
    std::erase_if(files, [&](const File& file) { return file.path == path; });
}

std::string UnsavedFiles::text() const {
    std::string text;
    for (const auto& file : files) {
        if (!text.empty()) text += '\n';
        text += file.text();
    }
    return text;
}

Shared<UnsavedFiles> UnsavedFiles::shared() {
    // Not through the registry: storages are made under its lock, and their writers obtain this.
    // Never destroyed: writers may outlive static destruction at exit.
    static auto* storage = new std::shared_ptr<SharedStorage<UnsavedFiles>>(
        std::make_shared<MemoryStorage<UnsavedFiles>>("unsaved files", UnsavedFiles()));
    return Shared<UnsavedFiles>(*storage);
}

}  // namespace tavlen
