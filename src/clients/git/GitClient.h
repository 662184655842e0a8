#pragma once

#include "base/Date.h"
#include "clients/git/GitCommit.h"
#include "model/PreferenceKeys.h"

#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace tavlen {

// The user's local Git repositories: their commit history through `git log`, and the list
// of repositories kept in the preferences. Each operation may be called from any thread and
// replaced on its own.
//
// Also its own dependency key: dependency<GitClient>().
struct GitClient {
    using Value = GitClient;

    // The preference that holds the list.
    static constexpr const char* repoPathsKey = PreferenceKeys::gitRepoPaths.name;

    // The commits of the repository from the user's day of `since` through their day of
    // `until` (days of CalendarKey's calendar), newest first as git lists them. Throws
    // GitError (repoNotFound when nothing exists at the path, commandFailed when git fails,
    // as in a folder that is no repository, or is stopped) and std::system_error when git
    // cannot be started. Waits for git, without a time limit, until `stop` is requested:
    // then git is stopped.
    std::function<std::vector<GitCommit>(const std::string& repoPath, Date since, Date until, std::stop_token stop)>
        getCommits;
    // The stored list. Never throws.
    std::function<std::vector<std::string>()> getRepoPaths;
    // Appends the path unless the list holds it. Never throws.
    std::function<void(const std::string& path)> addRepoPath;
    // Removes every entry equal to the path and stores the rest. Never throws.
    std::function<void(const std::string& path)> removeRepoPath;
    // Whether the path and its ".git" (a folder, or a linked work tree's file) exist.
    std::function<bool(const std::string& path)> validateRepo;

    // The list operations work on the standard preferences as they are at each call, so
    // a shared value bound to the key takes every change over before the call returns.
    // Changes made through one process are made one at a time.
    static GitClient live(std::filesystem::path git);
    // With "/usr/bin/git".
    static GitClient liveValue();
    // No commits, no paths, every repository valid; touches nothing.
    static GitClient testValue();
};

}  // namespace tavlen
