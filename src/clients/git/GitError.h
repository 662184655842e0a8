#pragma once

#include <stdexcept>
#include <string>

namespace tavlen {

// A failure of the Git client itself; what() is the text shown to the model and the user.
// Failing to start git at all is not one of these: that is the system's error.
class GitError : public std::runtime_error {
public:
    enum class Code { repoNotFound, commandFailed, invalidOutput };

    // "Git repository not found at: " and the path.
    static GitError repoNotFound(const std::string& path);
    // "Git command failed: " and git's standard error, whole.
    static GitError commandFailed(const std::string& message);
    // "Invalid git output"; the log reader never raises it, as no output is refused.
    static GitError invalidOutput();

    Code code() const { return code_; }
    // The path or git's message; empty for invalidOutput.
    const std::string& payload() const { return payload_; }

    bool operator==(const GitError& other) const { return code_ == other.code_ && payload_ == other.payload_; }

private:
    GitError(Code code, std::string payload, const std::string& text)
        : std::runtime_error(text), code_(code), payload_(std::move(payload)) {}

    Code code_;
    std::string payload_;
};

}  // namespace tavlen
