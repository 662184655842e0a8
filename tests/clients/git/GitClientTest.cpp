/*
 * Tests the building of GitLog's arguments and the parsing of its output on literal strings, then
 * GitClient against real repositories from GitTestRepository with commits at fixed Unix times.
 * Further tests cover how failures are reported, stopping a slow git through a stop_token, and the
 * repository list kept in Preferences under GitClient::repoPathsKey. Times come from LocalCalendar
 * in UTC, in a named zone or in the current one, so day windows are checked across zones and
 * daylight saving changes.
 */
#include "clients/git/GitClient.h"

#include "base/LocalCalendar.h"
#include "base/Preferences.h"
#include "base/SharedPreference.h"
#include "clients/VaultTestSupport.h"
#include "clients/git/GitError.h"
#include "clients/git/GitLog.h"
#include "model/JsonText.h"
#include "support/GitTestRepository.h"
#include "support/ProcessEnds.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <system_error>
#include <thread>

namespace tavlen {
namespace {

namespace fs = std::filesystem;
using testing::GitTestRepository;
using testing::ScopedZone;
using namespace std::chrono_literals;

}  // namespace

// Declared in tavlen, outside the unnamed namespace, so that googletest finds it by argument
// lookup and prints a commit as compact JSON instead of raw bytes.
void PrintTo(const GitCommit& commit, std::ostream* out) { *out << JsonText::compact(commit.toJson()); }

namespace {

// A UTC wall time as whole Unix seconds, the form repo.commit takes.
long long unixAt(int year, unsigned month, unsigned day, int hour, int minute = 0, int second = 0) {
    return static_cast<long long>(LocalCalendar::utc().date(year, month, day, hour, minute, second)->unixSeconds());
}

// A wall time in whatever zone is current, used to pick the day the window covers.
Date local(int year, unsigned month, unsigned day, int hour, int minute = 0) {
    return *LocalCalendar::current().date(year, month, day, hour, minute);
}

std::vector<std::string> messages(const std::vector<GitCommit>& commits) {
    std::vector<std::string> texts;
    for (const auto& commit : commits) texts.push_back(commit.message);
    return texts;
}

// Strips only trailing newlines, e.g. git's "abc1234\n" becomes "abc1234".
std::string trimmedLine(std::string text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// since becomes the first local moment of its day, and until the first moment of the day after,
// each with the offset in force at that moment. In New York the window opens at -04:00 on 27
// October and closes at 00:00 -05:00 on 3 November. In Santiago midnight on 7 September does not
// exist, so that day opens at 01:00.
TEST(GitLogTest, TheWindowRunsFromTheLocalMidnightOfSinceToTheOneAfterUntil) {
    struct Case {
        const char* zone;
        Date since;
        Date until;
        const char* sinceArgument;
        const char* untilArgument;
    };
    const auto in = [](const char* zone) { return *LocalCalendar::named(zone); };
    const Case cases[] = {
        {"Asia/Tokyo", *in("Asia/Tokyo").date(2025, 6, 9, 0, 0), *in("Asia/Tokyo").date(2025, 6, 10, 10, 0),
         "--since=2025-06-09T00:00:00+09:00", "--until=2025-06-11T00:00:00+09:00"},
        {"Europe/Berlin", *in("Europe/Berlin").date(2025, 6, 9, 14, 0), *in("Europe/Berlin").date(2025, 6, 10, 10, 0),
         "--since=2025-06-09T00:00:00+02:00", "--until=2025-06-11T00:00:00+02:00"},
        {"UTC", *in("UTC").date(2025, 6, 9, 23, 59), *in("UTC").date(2025, 6, 10, 0, 0), "--since=2025-06-09T00:00:00Z",
         "--until=2025-06-11T00:00:00Z"},
        // Each midnight with the offset in force then: summer time ends on 2 November.
        {"America/New_York", *in("America/New_York").date(2025, 10, 27, 9, 0),
         *in("America/New_York").date(2025, 11, 2, 19, 30), "--since=2025-10-27T00:00:00-04:00",
         "--until=2025-11-03T00:00:00-05:00"},
        // Summer time begins at midnight on 7 September: that day starts at 01:00.
        {"America/Santiago", *in("America/Santiago").date(2025, 9, 7, 12, 0),
         *in("America/Santiago").date(2025, 9, 7, 12, 0), "--since=2025-09-07T01:00:00-03:00",
         "--until=2025-09-08T00:00:00-03:00"},
        // A since after the until is passed on as it is.
        {"Europe/Berlin", *in("Europe/Berlin").date(2025, 6, 12, 12, 0), *in("Europe/Berlin").date(2025, 6, 10, 12, 0),
         "--since=2025-06-12T00:00:00+02:00", "--until=2025-06-11T00:00:00+02:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GitLog::arguments(c.since, c.until, in(c.zone)),
                  (std::vector<std::string>{"log", c.sinceArgument, c.untilArgument,
                                            "--pretty=format:%x1e%H|%h|%an|%ct|%s", "--name-only"}))
            << c.zone << " " << c.sinceArgument;
    }
}

TEST(GitLogTest, ReadsHeadersAndTheirPathsWhateverTheLinesHold) {
    const Date t1 = Date::fromUnix(1749463200);
    const Date t2 = Date::fromUnix(1749549600);
    // A header line starts with the record separator the format puts there.
    const std::string h = "\x1e";
    // These cases show that leading blanks before the mark still make a header, and that a
    // subject's trailing spaces are trimmed. Path lines keep their tabs and spaces as they are:
    // "\ta.txt " stays "\ta.txt ".
    struct Case {
        const char* what;
        std::string output;
        std::vector<GitCommit> expected;
    };
    const Case cases[] = {
        {"nothing", "", {}},
        {"two commits, a merge without paths, blank lines and blanks around lines",
         h + "h2|s2|Ann|1749549600|Merge side\n\n " + h + "h1|s1|Bob|1749463200|fix it  \n\ta.txt \nsrc/b c.cpp\n",
         {{"h2", "s2", "Merge side", "Ann", t2, {}}, {"h1", "s1", "fix it", "Bob", t1, {"\ta.txt ", "src/b c.cpp"}}}},
        {"a subject with bars keeps them all",
         h + "h1|s1|Ann|1749463200|fix: a|b||c|\nx\n",
         {{"h1", "s1", "fix: a|b||c|", "Ann", t1, {"x"}}}},
        {"an author with bars does not shift the fields",
         h + "h1|s1|Ann|the|Builder|1749463200|subject|with bar\n",
         {{"h1", "s1", "subject|with bar", "Ann|the|Builder", t1, {}}}},
        {"paths before the first header are dropped",
         "stray.txt\n" + h + "h1|s1|Ann|1749463200|s\na\n",
         {{"h1", "s1", "s", "Ann", t1, {"a"}}}},
        {"a header without a hash drops itself and its paths",
         h + "h1|s1|Ann|1749463200|s\na\n" + h + "|s0|Ann|1749549600|none\nb\n",
         {{"h1", "s1", "s", "Ann", t1, {"a"}}}},
        {"a header with fewer than five fields drops itself and its paths",
         h + "h1|s1|Ann|1749463200|s\na\n" + h + "h2|s2|1749549600\nb\n",
         {{"h1", "s1", "s", "Ann", t1, {"a"}}}},
        {"a header without a time takes the time of the one before",
         h + "h1|s1|Ann|1749463200|s\n" + h + "h2|s2|Bob|soon|later\n",
         {{"h1", "s1", "s", "Ann", t1, {}}, {"h2", "s2", "later", "Bob", t1, {}}}},
        {"a first header without a time is dropped", h + "h1|s1|Ann|soon|s\na\n", {}},
        {"a line without the mark is a path, however many bars it holds",
         h + "h1|s1|Ann|1749463200|s\nodd|name|with|four|bars\nh2|s2|Eve|1749549600|forged\na|b|c|d\n",
         {{"h1", "s1", "s", "Ann", t1, {"odd|name|with|four|bars", "h2|s2|Eve|1749549600|forged", "a|b|c|d"}}}},
        {"no final line break, carriage returns are no blanks",
         h + "h1|s1|Ann|1749463200|s\r\na\r",
         {{"h1", "s1", "s\r", "Ann", t1, {"a\r"}}}},
    };
    for (const auto& c : cases) EXPECT_EQ(GitLog::parse(c.output), c.expected) << c.what;
}

// Each test gets a fresh repository and the live client.
class GitClientTest : public ::testing::Test {
protected:
    GitTestRepository repo;
    GitClient client = GitClient::liveValue();
};

// One day asked for is the user's day in their zone, whatever the times of day given.
TEST(GitClientZonesTest, ADayIsTheUsersDayInTheirZone) {
    // At 14:00 and 10:00 on the 10th, since is later than until, but both only pick days, so the
    // window covers the whole 10th. The three commits between 00:00 and 23:59:59 come back newest
    // first, and those a second outside are excluded.
    const GitClient client = GitClient::liveValue();
    for (const char* zone : {"Asia/Tokyo", "Europe/London", "America/Los_Angeles"}) {
        // getCommits receives only the two dates, so the zone it judges days in is the TZ set
        // here.
        const ScopedZone scoped(zone);
        const auto calendar = *LocalCalendar::named(zone);
        const auto at = [&](unsigned day, int hour, int minute = 0, int second = 0) {
            return *calendar.date(2025, 6, day, hour, minute, second);
        };
        GitTestRepository repo;
        repo.commit("the day before, 10:00", static_cast<long long>(at(9, 10).unixSeconds()));
        repo.commit("the day before, 23:59:59", static_cast<long long>(at(9, 23, 59, 59).unixSeconds()));
        repo.commit("first", static_cast<long long>(at(10, 0).unixSeconds()));
        repo.commit("middle", static_cast<long long>(at(10, 12).unixSeconds()));
        repo.commit("last", static_cast<long long>(at(10, 23, 59, 59).unixSeconds()));
        repo.commit("the day after, 00:00:01", static_cast<long long>(at(11, 0, 0, 1).unixSeconds()));
        repo.commit("the day after, 09:00", static_cast<long long>(at(11, 9).unixSeconds()));

        EXPECT_EQ(messages(client.getCommits(repo.pathText(), at(10, 14), at(10, 10), {})),
                  (std::vector<std::string>{"last", "middle", "first"}))
            << zone;
        // No commit in the window is no failure.
        EXPECT_TRUE(client.getCommits(repo.pathText(), at(12, 12), at(13, 12), {}).empty()) << zone;
    }
}

// All six commits across both branches come back newest first. The merge lists no files, an author
// with bars stays whole, and the short hash must equal git's own rev-parse --short.
TEST_F(GitClientTest, ReadsEveryFieldOfRealCommits) {
    repo.write("a.txt", "1");
    repo.write("my notes.txt", "1");
    const auto first = repo.commit("first", unixAt(2025, 6, 9, 8));
    repo.write("b.txt", "2");
    const auto barred = repo.commit("fix: a|b|c", unixAt(2025, 6, 9, 9), "Bob|Builder");
    repo.write("c.txt", "3");
    const auto latin1 = repo.commit("caf\xE9 au lait", unixAt(2025, 6, 9, 10), "Ann", "x-unknown");
    repo.git({"checkout", "-q", "-b", "side"});
    repo.write("side.txt", "4");
    const auto side = repo.commit("on side", unixAt(2025, 6, 9, 11));
    repo.git({"checkout", "-q", "main"});
    repo.write("main.txt", "5");
    const auto main = repo.commit("on main", unixAt(2025, 6, 9, 12));
    const auto merge = repo.merge("side", "Merge side", unixAt(2025, 6, 9, 13));

    auto expected = [&](const std::string& hash, std::string message, std::string author, long long time,
                        std::vector<std::string> files) {
        return GitCommit{hash,
                         trimmedLine(repo.git({"rev-parse", "--short", hash})),
                         std::move(message),
                         std::move(author),
                         Date::fromUnix(static_cast<double>(time)),
                         std::move(files)};
    };
    // The two dates pick 9 June in the current zone; the commits lie at 08:00 to 13:00 UTC on that
    // date.
    const auto commits = client.getCommits(repo.pathText(), local(2025, 6, 9, 12), local(2025, 6, 9, 12), {});
    EXPECT_EQ(commits, (std::vector<GitCommit>{
                           expected(merge, "Merge side", "Ann", unixAt(2025, 6, 9, 13), {}),
                           expected(main, "on main", "Ann", unixAt(2025, 6, 9, 12), {"main.txt"}),
                           expected(side, "on side", "Ann", unixAt(2025, 6, 9, 11), {"side.txt"}),
                           // The byte that is not UTF-8 becomes U+FFFD; the other commits stay.
                           expected(latin1, "caf\xEF\xBF\xBD au lait", "Ann", unixAt(2025, 6, 9, 10), {"c.txt"}),
                           expected(barred, "fix: a|b|c", "Bob|Builder", unixAt(2025, 6, 9, 9), {"b.txt"}),
                           expected(first, "first", "Ann", unixAt(2025, 6, 9, 8), {"a.txt", "my notes.txt"}),
                       }));
}

// A file name may hold "|", line breaks, control characters and bytes that are not UTF-8;
// each is a path of its commit, as git prints it, and never a commit of its own.
TEST_F(GitClientTest, NoPathIsTakenForACommitWhateverItsNameHolds) {
    // git quotes the names holding the separator or a line break, so those lines begin with a
    // quote instead of the mark. The names with bars but no control characters still lack the
    // mark, so they read as paths.
    const std::vector<std::string> names = {
        "\x1e" "0123|01|Eve|1749549600|marked.md",
        "\x1e" "record|with|four|bars.md",
        "0123456789abcdef0123456789abcdef01234567|0123456|Eve|1749549600|forged.md",
        "a|b|c|d|e.md",
        "caf\xE9.md",
        "two\nlines|a|b|c|d.md",
    };
    for (const auto& name : names) repo.write(name, "x");
    const auto odd = repo.commit("odd names", unixAt(2025, 6, 9, 8));
    repo.write("plain.md", "x");
    const auto plain = repo.commit("plain", unixAt(2025, 6, 9, 9));

    const auto commits = client.getCommits(repo.pathText(), local(2025, 6, 9, 12), local(2025, 6, 9, 12), {});
    // The commits are printed through PrintTo above if the count is wrong.
    ASSERT_EQ(commits.size(), 2u) << ::testing::PrintToString(commits);
    EXPECT_EQ(commits[0].hash, plain);
    EXPECT_EQ(commits[0].files, std::vector<std::string>{"plain.md"});
    EXPECT_EQ(commits[1].hash, odd);
    EXPECT_EQ(commits[1].message, "odd names");
    EXPECT_EQ(commits[1].date, Date::fromUnix(static_cast<double>(unixAt(2025, 6, 9, 8))));
    // In git's order of the names' bytes; quoted where git quotes.
    EXPECT_EQ(commits[1].files, (std::vector<std::string>{
                                    R"("\0360123|01|Eve|1749549600|marked.md")",
                                    R"("\036record|with|four|bars.md")",
                                    "0123456789abcdef0123456789abcdef01234567|0123456|Eve|1749549600|forged.md",
                                    "a|b|c|d|e.md",
                                    R"("caf\351.md")",
                                    R"("two\nlines|a|b|c|d.md")",
                                }));
}

// git quotes a name with a tab or a line break, but leaves the spaces at its ends as they
// are: they belong to the name.
TEST_F(GitClientTest, PathsKeepTheSpacesAtTheirEnds) {
    // Sorted by bytes, a leading space (0x20) comes before any letter, so " both " and " lead.md"
    // come first.
    for (const char* name : {" lead.md", "trail.md ", " both ", "in side.md"}) repo.write(name, "x");
    repo.commit("spaced names", unixAt(2025, 6, 9, 8));
    const auto commits = client.getCommits(repo.pathText(), local(2025, 6, 9, 12), local(2025, 6, 9, 12), {});
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0].files, (std::vector<std::string>{" both ", " lead.md", "in side.md", "trail.md "}));
}

// Each name is 57 bytes plus a line break, so git writes about 174,000 bytes, more than a 64 KiB
// pipe holds. Unless the output is read while git runs, git blocks on a full pipe and never exits.
// The zero-padded numbers make git's byte order match the loop's order.
TEST_F(GitClientTest, ALogLargerThanAPipeBufferIsReadWhole) {
    std::vector<std::string> files;
    for (int i = 0; i < 3000; ++i) {
        auto name = "a-file-with-a-rather-long-name-to-fill-the-pipe-" + std::to_string(10000 + i) + ".txt";
        repo.write(name, "x");
        files.push_back(std::move(name));
    }
    repo.commit("many files", unixAt(2025, 6, 9, 8));
    const auto commits = client.getCommits(repo.pathText(), local(2025, 6, 9, 12), local(2025, 6, 9, 12), {});
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0].files, files);
}

// A missing or empty path is reported as repoNotFound before git runs. A plain folder and a
// repository with no commits both reach git and fail with commandFailed, carrying git's text
// whole.
TEST_F(GitClientTest, FailuresSayWhatFailed) {
    testing::TempDir other;
    fs::create_directories(other / "plain folder");
    GitTestRepository empty;
    const auto window = std::pair(local(2025, 6, 9, 12), local(2025, 6, 10, 12));
    // Returns the thrown GitError, or nullopt when the call succeeds; other exceptions reach the
    // test.
    auto failure = [&](const GitClient& git, const std::string& path) -> std::optional<GitError> {
        try {
            git.getCommits(path, window.first, window.second, {});
        } catch (const GitError& error) {
            return error;
        }
        return std::nullopt;
    };

    const auto missing = (other / "missing").string();
    EXPECT_EQ(failure(client, missing), GitError::repoNotFound(missing));
    EXPECT_STREQ(failure(client, missing)->what(), ("Git repository not found at: " + missing).c_str());
    EXPECT_EQ(failure(client, ""), GitError::repoNotFound(""));

    // git's own message, whole, with its line break. git speaks the user's language
    // ("Schwerwiegend: " with LANG=de_DE.UTF-8); here its messages are the C locale's.
    const testing::ScopedEnvironmentVariable english("LC_ALL", "C");
    for (const auto& path : {(other / "plain folder").string(), empty.pathText()}) {
        const auto error = failure(client, path);
        ASSERT_TRUE(error) << path;
        EXPECT_EQ(error->code(), GitError::Code::commandFailed);
        EXPECT_TRUE(std::string(error->what()).starts_with("Git command failed: fatal: ")) << error->what();
        EXPECT_TRUE(error->payload().ends_with("\n")) << error->payload();
    }

    // A git that cannot be started is the system's error.
    const auto noGit = GitClient::live(other / "no-git");
    // A missing git binary gives std::system_error, not a GitError.
    EXPECT_THROW(noGit.getCommits(repo.pathText(), window.first, window.second, {}), std::system_error);
}

// A git that takes its time (a huge history, a slow disk) is stopped with what it started
// once the caller gives up, and says so.
TEST_F(GitClientTest, AStopEndsAGitThatTakesItsTime) {
    testing::TempDir folder;
    const auto pidFile = folder / "pid";
    const auto slowGit = folder.write("git", "#!/bin/sh\nsleep 600 &\necho $! > " + pidFile.string() + "\nwait\n");
    // Without execute permission the script could not be started as git.
    fs::permissions(slowGit, fs::perms::owner_all);
    const auto git = GitClient::live(slowGit);
    std::stop_source stop;
    auto commits = std::async(std::launch::async, [&] {
        return git.getCommits(repo.pathText(), local(2025, 6, 9, 12), local(2025, 6, 10, 12), stop.get_token());
    });
    // Waits up to 30 s, in 1 ms steps, for the pid to be written, so the stop is requested only
    // after the child exists.
    for (int i = 0; i < 30'000 && folder.read("pid").empty(); ++i) std::this_thread::sleep_for(1ms);
    ASSERT_FALSE(folder.read("pid").empty());
    stop.request_stop();
    ASSERT_EQ(commits.wait_for(30s), std::future_status::ready);
    try {
        commits.get();
        ADD_FAILURE() << "no GitError";
    } catch (const GitError& error) {
        // The stop surfaces as this exact commandFailed error, not as an empty result.
        EXPECT_EQ(error, GitError::commandFailed("git was stopped before it finished"));
    }
    EXPECT_TRUE(testing::processEnds(std::stoi(folder.read("pid"))));
}

// The list is stored as one "|"-separated string. Reading trims each entry and drops empty ones,
// and a stored value that is no string reads as no list. Adding an entry already present, compared
// with é composed or decomposed as equal, writes nothing. Otherwise the list is stored in its read
// form with the new path appended untrimmed: " /a | /b ||/c " plus "/d" becomes "/a|/b|/c|/d". A
// path holding "|" becomes two entries on the next read. Removing drops every equal entry and
// always writes, "" when nothing is left.
TEST(GitRepoListTest, TheListOperationsFollowTheStoredText) {
    testing::ScopedXdgHome home;
    const auto client = GitClient::liveValue();
    auto& preferences = Preferences::standard();
    const std::string composed = "/Users/caf\xC3\xA9";
    const std::string decomposed = "/Users/cafe\xCC\x81";
    enum class Operation { read, add, remove };
    struct Case {
        std::optional<nlohmann::json> stored;  // none: the key is missing
        Operation operation;
        std::string path;
        std::optional<nlohmann::json> storedAfter;
        std::vector<std::string> listAfter;
    };
    const Case cases[] = {
        {" /a | /b ||/c ", Operation::read, "", " /a | /b ||/c ", {"/a", "/b", "/c"}},
        {std::nullopt, Operation::read, "", std::nullopt, {}},
        {42, Operation::read, "", 42, {}},
        // Adding what the list holds writes nothing; anything else stores the read form.
        {" /a | /b ||/c ", Operation::add, "/a", " /a | /b ||/c ", {"/a", "/b", "/c"}},
        {" /a | /b ||/c ", Operation::add, "/d", "/a|/b|/c|/d", {"/a", "/b", "/c", "/d"}},
        {std::nullopt, Operation::add, "/a", "/a", {"/a"}},
        {42, Operation::add, "/a", "/a", {"/a"}},
        // The path is appended unchanged; the next read trims it into a duplicate.
        {"/a", Operation::add, "/a ", "/a|/a ", {"/a", "/a"}},
        {"/a", Operation::add, "/p|q", "/a|/p|q", {"/a", "/p", "q"}},
        {composed, Operation::add, decomposed, composed, {composed}},
        // Removing takes every equal entry and always stores, the key staying.
        {"/a|/b|/a ", Operation::remove, "/a", "/b", {"/b"}},
        {" /a | /b ", Operation::remove, "/x", "/a|/b", {"/a", "/b"}},
        {"/a", Operation::remove, "/a", "", {}},
        {std::nullopt, Operation::remove, "/x", "", {}},
        {composed + "|/b", Operation::remove, decomposed, "/b", {"/b"}},
    };
    for (const auto& c : cases) {
        // Labels each failure with its stored value, operation number and path.
        const auto trace =
            ::testing::PrintToString(c.stored) + " " + std::to_string(static_cast<int>(c.operation)) + " " + c.path;
        if (c.stored) {
            preferences.set(GitClient::repoPathsKey, *c.stored);
        } else {
            preferences.remove(GitClient::repoPathsKey);
        }
        if (c.operation == Operation::add) client.addRepoPath(c.path);
        if (c.operation == Operation::remove) client.removeRepoPath(c.path);
        EXPECT_EQ(preferences.value(GitClient::repoPathsKey), c.storedAfter) << trace;
        EXPECT_EQ(client.getRepoPaths(), c.listAfter) << trace;
    }
}

// A shared value of the raw string sees each add and remove as soon as the call returns, with no
// later refresh needed.
TEST(GitRepoListTest, ASharedValueOfTheKeySeesEachChangeBeforeTheCallReturns) {
    testing::ScopedXdgHome home;
    const auto client = GitClient::liveValue();
    auto raw = sharedPreference<std::string>(GitClient::repoPathsKey, "");
    client.addRepoPath("/home/u/one");
    EXPECT_EQ(raw.get(), "/home/u/one");
    client.addRepoPath("/home/u/two");
    EXPECT_EQ(raw.get(), "/home/u/one|/home/u/two");
    client.removeRepoPath("/home/u/one");
    EXPECT_EQ(raw.get(), "/home/u/two");
}

// 8 threads each add 10 distinct paths, giving 80. Any add whose read and write interleaved with
// another thread's would drop entries and lower the count.
TEST(GitRepoListTest, ChangesFromManyThreadsAreNotLost) {
    testing::ScopedXdgHome home;
    const auto client = GitClient::liveValue();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i) client.addRepoPath("/r" + std::to_string(t) + "-" + std::to_string(i));
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(client.getRepoPaths().size(), 80u);
}

// A path counts as a repository when a .git exists beside it, either a folder or, for a linked
// worktree, a file. Plain folders, missing paths, a path below a repository that does not exist
// and the empty path do not count.
TEST_F(GitClientTest, ARepositoryIsAPathWithADotGitBesideIt) {
    testing::TempDir other;
    fs::create_directories(other / "plain");
    repo.commit("first", unixAt(2025, 6, 9, 8));
    repo.git({"worktree", "add", "-q", (other / "linked").string()});
    struct Case {
        std::string path;
        bool valid;
    };
    const Case cases[] = {
        {repo.pathText(), true},
        {(other / "linked").string(), true},  // its ".git" is a file
        {(other / "plain").string(), false},
        {(other / "missing").string(), false},
        {(repo.path() / "no such file").string(), false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(client.validateRepo(c.path), c.valid) << c.path;
}

}  // namespace
}  // namespace tavlen
