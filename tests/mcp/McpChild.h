#pragma once

#include "base/ChildProcess.h"
#include "base/ProcessExit.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavlen::testing {

// A `tavlen --mcp` process of the built executable with pipes, started in the current
// environment (a test sets its XDG folders first) with TZ=Europe/Berlin, in
// `workingFolder` when given.
class McpChild {
public:
    explicit McpChild(std::vector<std::string> extraArguments = {},
                      std::optional<std::filesystem::path> workingFolder = std::nullopt);
    ~McpChild();

    void write(std::string_view bytes);
    void closeInput();

    // The next line of standard output without its "\n"; none when the output ends first.
    // Fails the test, instead of hanging, when nothing comes for a long time.
    std::optional<std::string> readLine();
    // Sends one request line and reads the answer line as JSON.
    nlohmann::json request(const nlohmann::json& message);
    // Calls a tool and returns the text of its answer.
    std::string call(const std::string& tool, const nlohmann::json& arguments = nlohmann::json::object());

    // Closes the input and waits for the end: everything standard output still carries,
    // and the exit. Standard error is kept in `standardError()`.
    std::string finish();
    std::optional<ProcessExit> exit() const { return exit_; }
    pid_t pid() const { return child_->pid(); }
    int inputFd() const { return child_->stdinFd(); }  // -1 once closed
    const std::string& standardError() const { return stderr_; }

private:
    void drainStandardError();

    std::unique_ptr<ChildProcess> child_;
    std::string pending_;
    std::string stderr_;
    int nextID_ = 1000;
    std::optional<ProcessExit> exit_;
};

}  // namespace tavlen::testing
