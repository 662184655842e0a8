/*
 * Polls /proc/locks every 5 ms, for up to 30 seconds, for a waiting FLOCK entry on the inode of
 * the given file. False when the file cannot be stat'ed or no waiter appears in time.
 */
#include "support/FlockWaiter.h"

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace tavlen::testing {
namespace {

// Lines of /proc/locks: "1: FLOCK  ADVISORY  WRITE 123 fe:00:4567 0 EOF"; a waiter's
// line has "->" after the number, and the file is "major:minor:inode".
bool listedAsWaiting(ino_t inode) {
    std::ifstream locks("/proc/locks");
    // The colon keeps inode 567 from matching a file field ending in ":4567".
    const std::string ending = ":" + std::to_string(inode);
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, arrow, kind, advisory, access, pid, file;
        fields >> number >> arrow >> kind >> advisory >> access >> pid >> file;
        // A lock that is held has no "->", so its second field is the kind and the test on `arrow`
        // fails.
        if (arrow == "->" && kind == "FLOCK" && file.ends_with(ending)) return true;
    }
    return false;
}

}  // namespace

bool waitForFlockWaiter(const std::filesystem::path& file) {
    struct stat info {};
    // A file that cannot be stat'ed has no inode to look for.
    if (::stat(file.c_str(), &info) != 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!listedAsWaiting(info.st_ino)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace tavlen::testing
