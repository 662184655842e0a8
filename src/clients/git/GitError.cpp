/*
 * Builds each GitError kind: the payload keeps the bare path or message, while what() adds a fixed
 * prefix, so equality compares payloads and not the shown text.
 */
#include "clients/git/GitError.h"

namespace tavlen {

GitError GitError::repoNotFound(const std::string& path) {
    return GitError(Code::repoNotFound, path, "Git repository not found at: " + path);
}

GitError GitError::commandFailed(const std::string& message) {
    return GitError(Code::commandFailed, message, "Git command failed: " + message);
}

GitError GitError::invalidOutput() { return GitError(Code::invalidOutput, "", "Invalid git output"); }

}  // namespace tavlen
