#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavlen {

// What to start and how. The executable is given by absolute path: it is never looked up
// in PATH and no shell is involved.
struct ProcessOptions {
    std::filesystem::path executable;
    // The arguments after argv[0], which is the executable's path.
    std::vector<std::string> arguments;
    // Added to this process's environment, replacing variables of the same name.
    std::map<std::string, std::string> environment;
    std::optional<std::filesystem::path> workingFolder;
    // One-shot runs only: written to the child's standard input, which is then closed.
    // Without it the child reads end-of-file at once.
    std::optional<std::string> standardInput;
    // One-shot runs only: after this the child's process group is stopped.
    std::optional<std::chrono::milliseconds> timeLimit;
    // How long a stop waits after SIGTERM before it sends SIGKILL.
    std::chrono::milliseconds stopGrace{2000};
    // Long-running children only: standard error goes to the null device, so a chatty child
    // can never stall on a pipe that nobody drains.
    bool discardStandardError = false;
    // One-shot runs only: the most kept of each output stream; the rest is read and dropped.
    std::size_t outputLimit = std::size_t{64} << 20;
};

}  // namespace tavlen
