#include "base/KeepAside.h"

#include <fcntl.h>
#include <stdio.h>

#include <cstdio>
#include <string>

namespace tavlen {

std::optional<std::filesystem::path> keepUnreadableFileAside(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, error))) return std::nullopt;
    for (int n = 1; n < 1000; ++n) {
        auto aside = file;
        aside += ".unreadable-" + std::to_string(n);
        // renameat2 with RENAME_NOREPLACE never replaces an earlier kept file.
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
            std::fprintf(stderr, "tavlen: %s could not be read; it was kept as %s\n", file.c_str(), aside.c_str());
            return aside;
        }
        if (errno != EEXIST) break;
    }
    std::fprintf(stderr, "tavlen: %s could not be read and could not be kept aside\n", file.c_str());
    return std::nullopt;
}

}  // namespace tavlen
