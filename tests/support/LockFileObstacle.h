#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tavlen::testing {

// Something in place of a file's lock file that FileUpdateLock cannot open or lock, whoever
// runs the test (root too, whom no mode stops): it stands for a lock file of another owner
// or mode, or one that a read-only folder or a full disk keeps from being made. It goes
// with the object, and the lock file can be made again.
class LockFileObstacle {
public:
    enum class Kind { folder, link, fifo };
    static const std::vector<Kind>& kinds();
    static std::string name(Kind kind);

    // In place of the lock file of `file`.
    LockFileObstacle(const std::filesystem::path& file, Kind kind);
    ~LockFileObstacle();
    LockFileObstacle(const LockFileObstacle&) = delete;
    LockFileObstacle& operator=(const LockFileObstacle&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace tavlen::testing
