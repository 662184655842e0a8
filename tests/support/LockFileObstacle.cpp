#include "support/LockFileObstacle.h"

#include "base/FileUpdateLock.h"

#include <sys/stat.h>

#include <cerrno>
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

LockFileObstacle::LockFileObstacle(const std::filesystem::path& file, Kind kind)
    : path_(FileUpdateLock::lockFile(file)) {
    std::filesystem::create_directories(path_.parent_path());
    std::filesystem::remove(path_);
    switch (kind) {
        case Kind::folder:
            std::filesystem::create_directory(path_);
            break;
        case Kind::link:
            // The lock is never taken through a link, whether or not it leads anywhere.
            std::filesystem::create_symlink(path_.filename().string() + ".target", path_);
            break;
        case Kind::fifo:
            if (::mkfifo(path_.c_str(), 0600) != 0) throw std::system_error(errno, std::generic_category(), "mkfifo");
            break;
    }
}

LockFileObstacle::~LockFileObstacle() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

}  // namespace tavlen::testing
