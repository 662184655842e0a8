/*
 * Resolves tavlen's file locations from HOME and the XDG variables anew on each call, and creates
 * folders with a chosen mode; every location falls back beneath the home folder.
 */
#include "base/AppPaths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace tavlen {
namespace {
// HOME wins when set and non-empty, then the password database entry, then /tmp as a last resort.
std::filesystem::path home() {
    if (const char* value = std::getenv("HOME"); value && *value) return value;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/tmp";
}

// An XDG variable counts only when it holds an absolute path.
std::filesystem::path xdg(const char* variable, const char* fallback) {
    // A relative value such as "data" is passed over in favour of home() plus the fallback.
    if (const char* value = std::getenv(variable); value && *value == '/') return value;
    return home() / fallback;
}
}  // namespace

std::filesystem::path AppPaths::applicationSupport() { return xdg("XDG_DATA_HOME", ".local/share"); }

std::filesystem::path AppPaths::tavlenFolder() { return applicationSupport() / "tavlen"; }

std::filesystem::path AppPaths::configFolder() { return xdg("XDG_CONFIG_HOME", ".config") / "tavlen"; }

std::filesystem::path AppPaths::preferencesFile() { return configFolder() / "preferences.json"; }

std::filesystem::path AppPaths::tasksFile() { return applicationSupport() / "tasks.json"; }

std::filesystem::path AppPaths::archivedTasksFile() { return applicationSupport() / "archived_tasks.json"; }

std::filesystem::path AppPaths::sessionRecordsFile() { return tavlenFolder() / "session_records.json"; }

std::filesystem::path AppPaths::instanceLockFile() { return tavlenFolder() / "tavlen.lock"; }

bool AppPaths::createFolder(const std::filesystem::path& folder, std::filesystem::perms mode) {
    // The folder exists on every start but the first, which one mkdir tells; the parents
    // are made only when they are missing.
    if (::mkdir(folder.c_str(), static_cast<mode_t>(mode)) == 0) return true;
    // ENOENT means a parent is missing; create_directories' own error is ignored, since the second
    // mkdir reports any failure through errno.
    if (errno == ENOENT && folder.has_parent_path()) {
        std::error_code error;
        std::filesystem::create_directories(folder.parent_path(), error);
        if (::mkdir(folder.c_str(), static_cast<mode_t>(mode)) == 0) return true;
    }
    struct stat info {};
    // A folder already present counts as success only when stat confirms it is a directory; its
    // existing mode is left as it is.
    return errno == EEXIST && ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace tavlen
