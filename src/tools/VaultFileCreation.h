#pragma once

#include <filesystem>
#include <string>

namespace tavlen {

// Where a note or canvas tool creates a new file: the folder and file of a relative path
// inside the vault, folders made as needed, the file created only where nothing is.
class VaultFileCreation {
public:
    enum class Outcome { created, exists };

    // `folder` (may be empty: the vault itself) and `fileName` joined with "/".
    static std::string relativePath(const std::string& folder, const std::string& fileName);

    // Makes `folder` and every missing folder above it inside `vault`. Throws
    // std::system_error for a folder outside the vault or one that cannot be made.
    static void makeFolder(const std::filesystem::path& vault, const std::string& folder);

    // Whether anything (a file, a folder, a link) is at `relativePath`. Throws
    // std::system_error for a path outside the vault.
    static bool exists(const std::filesystem::path& vault, const std::string& relativePath);

    // Writes `content` as a new file in one atomic step that fails when a file appeared
    // meanwhile. Throws std::system_error, also for a path outside the vault.
    static Outcome create(const std::filesystem::path& vault, const std::string& relativePath,
                          const std::string& content);
};

}  // namespace tavlen
