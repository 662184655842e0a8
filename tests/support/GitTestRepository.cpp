/*
 * Builds a real git repository by running /usr/bin/git as a child process. Every call goes through
 * `git`, which puts `-C` and the repository path first, limits the run to 60 seconds and records a
 * test failure on a nonzero exit. The constructor saves GIT_CONFIG_GLOBAL and GIT_CONFIG_NOSYSTEM,
 * overrides both, and only then runs `git init`. The destructor puts back what it saved. `commit`
 * and `merge` set author and committer through environment variables and answer the new hash
 * through `head`.
 */
#include "support/GitTestRepository.h"

#include "base/Process.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tavlen::testing {

// `folder_` is declared before `path_`, so the temporary folder exists before `path_` is built
// from it. The environment is changed before `git init`, so that init reads no user configuration
// either.
GitTestRepository::GitTestRepository() : path_(folder_ / "repo") {
    const char* global = std::getenv("GIT_CONFIG_GLOBAL");
    hadGlobal_ = global != nullptr;
    // `hadGlobal_` is kept apart from the saved text, because an empty string alone cannot tell an
    // unset variable from one set to empty.
    previousGlobal_ = global ? global : "";
    hadNoSystem_ = std::getenv("GIT_CONFIG_NOSYSTEM") != nullptr;
    setenv("GIT_CONFIG_GLOBAL", "/dev/null", 1);
    setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
    std::filesystem::create_directories(path_);
    git({"init", "-q", "-b", "main"});
}

GitTestRepository::~GitTestRepository() {
    if (hadGlobal_) {
        setenv("GIT_CONFIG_GLOBAL", previousGlobal_.c_str(), 1);
    } else {
        unsetenv("GIT_CONFIG_GLOBAL");
    }
    if (!hadNoSystem_) unsetenv("GIT_CONFIG_NOSYSTEM");
}

void GitTestRepository::write(const std::string& relative, const std::string& content) const {
    // The path is relative to `folder_`, and the repository is its "repo" subfolder, so the prefix
    // puts the file inside the repository.
    folder_.write("repo/" + relative, content);
}

namespace {

// Both dates use git's raw form "@<seconds> +0000". For example, 1700000000 gives "@1700000000
// +0000", so both times are exactly `unixTime` in UTC. Only the author's name varies.
std::map<std::string, std::string> identityAt(const std::string& author, long long unixTime) {
    // Appended: "@" + std::to_string(unixTime) trips a false -Wrestrict of GCC 12 at -O3.
    const auto date = std::string("@").append(std::to_string(unixTime)).append(" +0000");
    return {{"GIT_AUTHOR_NAME", author},
            {"GIT_AUTHOR_EMAIL", "author@example.com"},
            {"GIT_AUTHOR_DATE", date},
            {"GIT_COMMITTER_NAME", "Committer"},
            {"GIT_COMMITTER_EMAIL", "committer@example.com"},
            {"GIT_COMMITTER_DATE", date}};
}

}  // namespace

std::string GitTestRepository::commit(const std::string& subject, long long unixTime, const std::string& author,
                                      const std::string& encoding) {
    // `add -A` stages new, changed and deleted files. `--allow-empty` still makes a commit when
    // nothing changed.
    git({"add", "-A"});
    std::vector<std::string> arguments = {"commit", "-q", "--allow-empty", "-m", subject};
    // `-c` is an option of git itself, not of `commit`, so it goes before `commit`. In `git` it
    // then follows `-C <path>`.
    if (!encoding.empty()) arguments.insert(arguments.begin(), {"-c", "i18n.commitEncoding=" + encoding});
    git(arguments, identityAt(author, unixTime));
    return head();
}

std::string GitTestRepository::merge(const std::string& branch, const std::string& subject, long long unixTime) {
    // `--no-ff` makes a merge commit even where a fast-forward would do. The author is always Ann
    // here.
    git({"merge", "-q", "--no-ff", "-m", subject, branch}, identityAt("Ann", unixTime));
    return head();
}

std::string GitTestRepository::head() const {
    auto hash = git({"rev-parse", "HEAD"});
    // The trailing newline of rev-parse is dropped so that the answer is the bare hash.
    if (!hash.empty() && hash.back() == '\n') hash.pop_back();
    return hash;
}

std::string GitTestRepository::git(const std::vector<std::string>& arguments,
                                   const std::map<std::string, std::string>& environment) const {
    ProcessOptions options;
    options.executable = "/usr/bin/git";
    options.arguments = {"-C", path_.string()};
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    options.environment = environment;
    options.timeLimit = std::chrono::seconds(60);
    const auto result = runProcess(options);
    // EXPECT, not ASSERT: the test goes on after a failed call, and the caller gets whatever
    // output there was.
    EXPECT_EQ(result.exitCode, 0) << "git " << ::testing::PrintToString(arguments) << ": " << result.standardError;
    return result.standardOutput;
}

}  // namespace tavlen::testing
