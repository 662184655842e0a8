#pragma once

#include "support/TempDir.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tavlen::testing {

// A real repository in a temporary folder, built with the system's git. Commits get the
// author and committer times they are given, so a test knows exactly what `git log` sees.
// While one exists, git in this process reads no global or system configuration.
class GitTestRepository {
public:
    GitTestRepository();
    ~GitTestRepository();

    const std::filesystem::path& path() const { return path_; }
    std::string pathText() const { return path_.string(); }

    void write(const std::string& relative, const std::string& content) const;
    // Stages every change and commits it at `unixTime` (UTC); answers the full hash. With an
    // `encoding` git cannot convert from, the log shows the subject's bytes as they are
    // (git would otherwise store bytes that are not UTF-8 read as Latin-1).
    std::string commit(const std::string& subject, long long unixTime, const std::string& author = "Ann",
                       const std::string& encoding = "");
    // Merges `branch` into the current branch with a merge commit at `unixTime`.
    std::string merge(const std::string& branch, const std::string& subject, long long unixTime);
    std::string head() const;
    // Runs git in the repository; fails the test when git fails. Answers standard output.
    std::string git(const std::vector<std::string>& arguments,
                    const std::map<std::string, std::string>& environment = {}) const;

private:
    TempDir folder_;
    std::filesystem::path path_;
    std::string previousGlobal_;
    bool hadGlobal_;
    bool hadNoSystem_;
};

}  // namespace tavlen::testing
