/*
 * Polls /proc/<pid>/stat every 20 ms, for at most 30 seconds.
 */
#include "support/ProcessEnds.h"

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace tavlen::testing {

bool processEnds(pid_t pid) {
    using namespace std::chrono_literals;
    const auto giveUp = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < giveUp) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        // A stat file that cannot be read means the process is gone.
        if (!std::getline(stat, line)) return true;
        // The state letter comes two characters after the last ')', since the command name may
        // hold parentheses itself. Z is a zombie and X is dead.
        const auto state = line.substr(line.rfind(')') + 2, 1);
        if (state == "Z" || state == "X") return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

}  // namespace tavlen::testing
