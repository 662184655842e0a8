#include "support/LockFileObstacle.h"

#include "base/FileUpdateLock.h"

#include <sys/stat.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace tavlen::testing {

const std::vector<LockFileObstacle::Kind>& LockFileObstacle::kinds() {
    static const std::vector<Kind> all = {Kind::folder, Kind::link, Kind::fifo};
    return all;
}

std::string LockFileObstacle::name(Kind kind) {
    switch (kind) {
        case Kind::folder:
            return "a folder";
        case Kind::link:
            return "a link";
        case Kind::fifo:
            return "a FIFO";
    }
    return "?";
}

namespace {

// Makes the obstacle at `path`; false when something else stands there already.
bool makeObstacle(const std::filesystem::path& path, LockFileObstacle::Kind kind) {
    std::error_code error;
    switch (kind) {
        case LockFileObstacle::Kind::folder:
            std::filesystem::create_directory(path, error);
            break;
        case LockFileObstacle::Kind::link:
            // The lock is never taken through a link, whether or not it leads anywhere.
            std::filesystem::create_symlink(path.filename().string() + ".target", path, error);
            break;
        case LockFileObstacle::Kind::fifo:
            if (::mkfifo(path.c_str(), 0600) != 0) error.assign(errno, std::generic_category());
            break;
    }
    if (error == std::errc::file_exists) return false;
    if (error) throw std::filesystem::filesystem_error("cannot make the lock file's obstacle", path, error);
    return true;
}

}  // namespace

LockFileObstacle::LockFileObstacle(const std::filesystem::path& file, Kind kind)
    : path_(FileUpdateLock::lockFile(file)) {
    std::filesystem::create_directories(path_.parent_path());
    // A writer of the file, such as a retry the test's change left scheduled, may make the
    // lock file again between its removal and the obstacle's making: then both are done again.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::filesystem::remove(path_);
        if (makeObstacle(path_, kind)) return;
    }
    throw std::runtime_error("the lock file " + path_.string() + " kept coming back");
}

LockFileObstacle::~LockFileObstacle() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

}  // namespace tavlen::testing
