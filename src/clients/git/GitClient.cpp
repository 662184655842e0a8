#include "clients/git/GitClient.h"

#include "base/Dependencies.h"
#include "base/LocalCalendar.h"
#include "base/Preferences.h"
#include "base/Process.h"
#include "base/StandardDependencies.h"
#include "base/Utf8.h"
#include "clients/git/GitError.h"
#include "clients/git/GitLog.h"
#include "clients/git/GitRepoList.h"

#include <limits>
#include <mutex>

namespace tavlen {
namespace {

namespace fs = std::filesystem;

bool somethingAt(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

// The stored text; a missing key or a value that is no text reads as empty.
std::string storedPaths() {
    const auto value = Preferences::standard().value(GitClient::repoPathsKey);
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

void storePaths(const std::string& text) { Preferences::standard().set(GitClient::repoPathsKey, text); }

// Each change is a read, a change and a write of one key: one at a time, or two changes
// at once could lose one of them.
std::mutex& listChanges() {
    static std::mutex mutex;
    return mutex;
}

std::string runGit(const fs::path& git, const std::string& repository, std::vector<std::string> arguments,
                   std::stop_token stop) {
    ProcessOptions options;
    options.executable = git;
    options.arguments = {"-C", repository};
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    // The whole log is the answer; cutting it would drop commits without a word.
    options.outputLimit = std::numeric_limits<std::size_t>::max();
    const auto result = runProcess(options, std::move(stop));
    if (result.cancelled) throw GitError::commandFailed("git was stopped before it finished");
    // Bytes that are not UTF-8 (an old commit's subject) become U+FFFD: one such byte must
    // not hide every commit, nor git's whole message.
    if (result.exitCode != 0) throw GitError::commandFailed(Utf8::makeValid(result.standardError));
    return Utf8::makeValid(result.standardOutput);
}

}  // namespace

GitClient GitClient::live(fs::path git) {
    GitClient client;
    client.getCommits = [git](const std::string& repoPath, Date since, Date until, std::stop_token stop) {
        std::error_code error;
        if (fs::status(repoPath, error).type() == fs::file_type::not_found) throw GitError::repoNotFound(repoPath);
        return GitLog::parse(
            runGit(git, repoPath, GitLog::arguments(since, until, dependency<CalendarKey>()()), std::move(stop)));
    };
    client.getRepoPaths = [] { return GitRepoList::parse(storedPaths()); };
    client.addRepoPath = [](const std::string& path) {
        std::lock_guard lock(listChanges());
        if (const auto text = GitRepoList::adding(storedPaths(), path)) storePaths(*text);
    };
    client.removeRepoPath = [](const std::string& path) {
        std::lock_guard lock(listChanges());
        storePaths(GitRepoList::removing(storedPaths(), path));
    };
    client.validateRepo = [](const std::string& path) {
        return !path.empty() && somethingAt(path) && somethingAt(fs::path(path) / ".git");
    };
    return client;
}

GitClient GitClient::liveValue() { return live("/usr/bin/git"); }

GitClient GitClient::testValue() {
    return {
        [](const std::string&, Date, Date, std::stop_token) { return std::vector<GitCommit>(); },
        [] { return std::vector<std::string>(); },
        [](const std::string&) {},
        [](const std::string&) {},
        [](const std::string&) { return true; },
    };
}

}  // namespace tavlen
