// get_git_commits against real temporary repositories with fixed commit dates.
#include "ToolTestBed.h"
#include "support/GitTestRepository.h"

namespace tavlen::testing {
namespace {

// 2025-06-09 and 2025-06-10 in Berlin (summer time, +02:00).
constexpr long long june9At10 = 1749456000;  // 10:00 local
constexpr long long secondsPerHour = 3600;

class GitToolsTest : public ToolTestBed {
protected:
    GitToolsTest() {
        // The live client runs real git against the temporary repositories; only the list of
        // repositories is replaced.
        git = GitClient::liveValue();
        // The list is read on each tool call, so a test can change configured between calls.
        git.getRepoPaths = [this] { return configured; };
        // Thirty hours after June 9 at 10:00 is June 10 at 16:00 in Berlin, so a range left to its
        // default is that one day.
        now = Date::fromUnix(static_cast<double>(june9At10 + 30 * secondsPerHour));
    }
    std::string commits(const std::string& repoPath = "") {
        // The range covers both days; an empty repoPath leaves the repo_path argument out, so that
        // every configured repository is read.
        return call("get_git_commits", R"({"start_date": "2025-06-09", "end_date": "2025-06-10")" +
                                           (repoPath.empty() ? "" : R"(, "repo_path": ")" + repoPath + "\"") + "}");
    }

    std::vector<std::string> configured;
};

TEST_F(GitToolsTest, CommitsOfEveryRepositoryByDayNewestFirst) {
    GitTestRepository first;
    GitTestRepository second;
    for (int i = 1; i <= 7; ++i) first.write("file" + std::to_string(i) + ".txt", "x");
    // Seven files are more than the five that the answer lists. Each commit is named by the first
    // seven characters of its hash.
    const auto big = first.commit("seven files", june9At10, "Ann").substr(0, 7);
    // Nothing new is written before this commit, so its entry has no line of changed files.
    const auto empty = first.commit("nothing changed", june9At10 + 24 * secondsPerHour, "Ann").substr(0, 7);
    second.write("a.txt", "a");
    const auto middle = second.commit("between", june9At10 + 2 * secondsPerHour, "Bob").substr(0, 7);
    // The second repository is configured with a trailing slash, so the lookups below only match
    // it after normalising.
    configured = {first.pathText(), second.pathText() + "/"};

    // Days run newest first, and so do the commits within a day. Times show in local time, 10:00
    // and 12:00 as committed, and the two files past the fifth are counted as 他2ファイル.
    EXPECT_EQ(commits(),
              "# Gitコミット履歴\n\n"
              "## 2025-06-10\n\n### " + empty + " - nothing changed\n- 作者: Ann\n- 日時: 2025-06-10 10:00\n\n"
              "## 2025-06-09\n\n### " + middle + " - between\n- 作者: Bob\n- 日時: 2025-06-09 12:00\n"
              "- 変更ファイル: a.txt\n\n"
              "### " + big + " - seven files\n- 作者: Ann\n- 日時: 2025-06-09 10:00\n"
              "- 変更ファイル: file1.txt, file2.txt, file3.txt, file4.txt, file5.txt 他2ファイル\n\n"
              "---\n合計: 3件のコミット");
    // One configured repository, named as the settings name it or normalised.
    for (const auto& path : {second.pathText(), second.pathText() + "/.", second.pathText() + "//"}) {
        // Each spelling of the second repository's path finds only its one commit.
        EXPECT_TRUE(commits(path).ends_with("合計: 1件のコミット")) << path;
    }
}

TEST_F(GitToolsTest, FailingAndUnconfiguredRepositoriesAreNamed) {
    GitTestRepository repo;
    repo.commit("work", june9At10, "Ann");
    TempDir notARepository;
    // This path names a folder that does not exist inside the temporary folder, so git finds no
    // repository there.
    const auto missing = (notARepository / "missing").string();
    configured = {missing, repo.pathText()};

    const auto text = commits();
    EXPECT_TRUE(text.starts_with("# Gitコミット履歴\n\n")) << text;
    // The failing repository's error follows the total of the repository that worked, and the
    // commit still counts.
    EXPECT_TRUE(text.ends_with("---\n合計: 1件のコミット\n\nリポジトリ " + missing +
                               " でエラー: Git repository not found at: " + missing))
        << text;

    // When no repository works, the answer is an error. The existing folder that is no repository
    // fails in git itself, unlike the missing path.
    configured = {missing, notARepository.path().string()};
    const auto failed = commits();
    EXPECT_TRUE(failed.starts_with("エラーが発生しました:\nリポジトリ " + missing + " でエラー: ")) << failed;
    EXPECT_NE(failed.find("\nリポジトリ " + notARepository.path().string() + " でエラー: Git command failed: "),
              std::string::npos)
        << failed;

    // A path the user did not configure is never handed to git, whatever it is.
    for (const auto& path : {std::string(), std::string("/"), repo.pathText() + "/.git"}) {
        // An empty path, the root and a repository's .git folder are each refused as not
        // configured, even though the last lies inside a configured repository.
        EXPECT_EQ(call("get_git_commits", R"({"repo_path": ")" + path + "\"}"),
                  "エラーが発生しました:\nリポジトリ " + path + " でエラー: 設定されたリポジトリではありません。");
    }
}

TEST_F(GitToolsTest, NoRepositoryOrNoCommit) {
    // With no repository configured, the tool asks for one in Settings instead of running git.
    EXPECT_EQ(call("get_git_commits"), "Gitリポジトリが設定されていません。Settingsでリポジトリを追加してください。");
    GitTestRepository repo;
    // This commit lies 400 days before the range, so the repository has commits but none within
    // it.
    repo.commit("old", june9At10 - 400 * 24 * secondsPerHour, "Ann");
    configured = {repo.pathText()};
    // Without dates, the range is the current day of the fixed now.
    EXPECT_EQ(call("get_git_commits"), "指定した期間（2025-06-10 〜 2025-06-10）にコミットはありませんでした。");
    // A start after the end is kept as given, and a full timestamp is cut to its date.
    EXPECT_EQ(call("get_git_commits", R"({"start_date": "2025-06-12", "end_date": "2025-06-11T10:00:00+02:00"})"),
              "指定した期間（2025-06-12 〜 2025-06-11）にコミットはありませんでした。");
    // Dates that are not date text fall back to the current day, as if they were not given.
    EXPECT_EQ(call("get_git_commits", R"({"start_date": "soon", "end_date": 5})"),
              "指定した期間（2025-06-10 〜 2025-06-10）にコミットはありませんでした。");
}

}  // namespace
}  // namespace tavlen::testing
