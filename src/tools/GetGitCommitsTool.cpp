/*
 * Runs get_git_commits: it works out a time window from optional local dates and picks the
 * configured repositories, or the one configured repository the model names. It asks the Git
 * client for each one's commits and renders them newest first, grouped by local day, as Markdown.
 * A repository that fails or is not configured is reported next to the commits rather than ending
 * the call. The calendar and the current time are read once per call, so the window and the day
 * headings agree.
 */
#include "tools/GetGitCommitsTool.h"

#include "base/DateFormat.h"
#include "base/LocalCalendar.h"
#include "protocol/ToolArguments.h"
#include "protocol/ToolSchema.h"

#include <algorithm>
#include <filesystem>

namespace tavlen {
namespace {

// At most this many changed files are listed per commit; the rest are only counted.
constexpr std::size_t filesShown = 5;

// A repository path as written in settings and by the model: "/a/b/", "/a/./b" and "/a/b"
// are one repository.
std::string normalised(const std::string& path) {
    // For example "/a/./b/" becomes "/a/b". A lone "/" stays "/" because the loop keeps at least
    // one character.
    auto text = std::filesystem::path(path).lexically_normal().string();
    while (text.size() > 1 && text.ends_with('/')) text.pop_back();
    return text;
}

std::string report(const std::vector<GitCommit>& commits, const LocalCalendar& calendar) {
    std::string text = "# Gitコミット履歴\n\n";
    std::string currentDay;
    for (const auto& commit : commits) {
        const auto when = DateFormat::format(commit.date, DateFormat::Pattern::dayMinute, calendar);
        // The first ten characters of the dayMinute text serve as the day. Commits arrive sorted
        // newest first, so each day gets a single heading.
        const auto day = when.substr(0, 10);
        if (day != currentDay) {
            text += "## " + day + "\n\n";
            currentDay = day;
        }
        text += "### " + commit.shortHash + " - " + commit.message + "\n- 作者: " + commit.author + "\n- 日時: " + when +
                "\n";
        if (!commit.files.empty()) {
            text += "- 変更ファイル: ";
            for (std::size_t i = 0; i < std::min(commit.files.size(), filesShown); ++i) {
                // For a commit with 7 files, the first five are listed, followed by 他2ファイル.
                text += (i ? ", " : "") + commit.files[i];
            }
            if (commit.files.size() > filesShown) {
                text += " 他" + std::to_string(commit.files.size() - filesShown) + "ファイル";
            }
            text += "\n";
        }
        text += "\n";
    }
    return text + "---\n合計: " + std::to_string(commits.size()) + "件のコミット";
}

}  // namespace

GetGitCommitsTool::GetGitCommitsTool(GitClient gitClient, std::function<Date()> now,
                                     std::function<LocalCalendar()> calendar)
    : definition_{"get_git_commits", "指定した日付範囲のGitコミット履歴を取得します。複数リポジトリに対応しています。",
                  ToolSchema::arguments(
                      {{"start_date", ToolSchema::text("開始日 (ISO 8601形式: YYYY-MM-DD)")},
                       {"end_date", ToolSchema::text("終了日 (ISO 8601形式: YYYY-MM-DD)")},
                       {"repo_path", ToolSchema::text("リポジトリパス（省略時は全リポジトリ）")}},
                      std::vector<std::string>{})},
      gitClient_(std::move(gitClient)),
      now_(std::move(now)),
      calendar_(std::move(calendar)) {}

std::string GetGitCommitsTool::execute(const std::string& argumentText, std::stop_token stop) const {
    const ToolArguments arguments(argumentText);
    const auto calendar = calendar_();
    const Date now = now_();
    // Without a start date, the window opens at the start of today in this calendar.
    const auto start = arguments.optionalDate("start_date", calendar).value_or(calendar.startOfDay(now));
    // An end date means its whole local day: at its first instant the day would fall out of
    // the window the Git client asks git for.
    auto end = now;
    if (const auto endDate = arguments.optionalDate("end_date", calendar)) {
        const auto next = calendar.nextDay(*endDate);
        // With a next day, the end is just before that day begins. When nextDay gives none, the
        // end is the end date itself.
        end = next ? *next - 1 : *endDate;
    }

    const auto configured = gitClient_.getRepoPaths();
    std::vector<std::string> repositories = configured;
    std::vector<std::string> errors;
    // Naming a repository replaces the configured list, so only that one is searched, or none when
    // it is not configured.
    if (const auto asked = arguments.optionalString("repo_path")) {
        // Git runs only where the user configured it: a model must not make it read any
        // folder it names.
        const bool known = std::any_of(configured.begin(), configured.end(), [&](const std::string& path) {
            return normalised(path) == normalised(*asked);
        });
        repositories.clear();
        if (known) {
            // The model's spelling of the path, not the configured one, is what git receives.
            repositories.push_back(*asked);
        } else {
            errors.push_back("リポジトリ " + *asked + " でエラー: 設定されたリポジトリではありません。");
        }
    } else if (repositories.empty()) {
        return "Gitリポジトリが設定されていません。Settingsでリポジトリを追加してください。";
    }

    std::vector<GitCommit> commits;
    for (const auto& repository : repositories) {
        try {
            // Repositories are queried in turn with the same stop token. An exception from one is
            // recorded, and the rest are still queried.
            auto found = gitClient_.getCommits(repository, start, end, stop);
            commits.insert(commits.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
        } catch (const std::exception& error) {
            errors.push_back("リポジトリ " + repository + " でエラー: " + error.what());
        }
    }

    std::string errorLines;
    for (std::size_t i = 0; i < errors.size(); ++i) errorLines += (i ? "\n" : "") + errors[i];
    if (!commits.empty()) {
        // stable_sort keeps each repository's own order among commits with equal dates.
        std::stable_sort(commits.begin(), commits.end(),
                         [](const GitCommit& a, const GitCommit& b) { return a.date > b.date; });
        // A repository that failed is named, so the model does not take its silence for
        // a period without commits.
        return report(commits, calendar) + (errors.empty() ? "" : "\n\n" + errorLines);
    }
    // Reached when no commits were found and at least one repository failed or was refused, such
    // as an unconfigured repo_path.
    if (!errors.empty()) return "エラーが発生しました:\n" + errorLines;
    // The end shown is the window's end. For a given end date that still falls within the date, so
    // the text names that day.
    return "指定した期間（" + DateFormat::format(start, DateFormat::Pattern::day, calendar) + " 〜 " +
           DateFormat::format(end, DateFormat::Pattern::day, calendar) + "）にコミットはありませんでした。";
}

}  // namespace tavlen
