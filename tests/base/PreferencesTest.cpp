#include "base/AtomicFile.h"
#include "base/ChildProcess.h"
#include "base/FileUpdateLock.h"
#include "base/Preferences.h"
#include "base/Process.h"
#include "base/ReplacedFile.h"
#include "base/SharedPreference.h"
#include "base/UnsavedFiles.h"
#include "support/ImmutableFile.h"
#include "support/LockFileObstacle.h"
#include "support/MainLoop.h"
#include "support/OutputDrain.h"
#include "support/ReturnsUnblocked.h"
#include "support/TempDir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace {
// Stands for a file system that refuses no-replace renames with this errno (0: none).
std::atomic<int> refusedNoReplace{0};
}  // namespace

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) noexcept {
    if ((flags & RENAME_NOREPLACE) != 0 && refusedNoReplace.load() != 0) {
        errno = refusedNoReplace.load();
        return -1;
    }
    return static_cast<int>(::syscall(SYS_renameat2, fromFolder, from, toFolder, to, flags));
}

namespace tavlen {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::MainLoop;

class RefusedNoReplace {
public:
    explicit RefusedNoReplace(int error) { refusedNoReplace = error; }
    ~RefusedNoReplace() { refusedNoReplace = 0; }
};

const char* const preferencesFile = "config/tavlen/preferences.json";

TEST(PreferenceValueTest, AWholeNumberWrittenAsARealIsThatNumberAnotherKindIsReplacedAndNamed) {
    struct Case {
        const char* stored;
        std::int64_t read;
        bool replaced;
    };
    const Case cases[] = {
        {"30.0", 30, false}, {"-0.0", 0, false}, {"1e3", 1000, false}, {"30", 30, false},
        {"30.5", 25, true},  {"\"30\"", 25, true}, {"1e300", 25, true}, {"null", 25, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        testing::ScopedXdgHome home;
        home.root().write(preferencesFile, std::string(R"({"focus_duration": )") + c.stored + "}");
        ::testing::internal::CaptureStderr();
        const auto focus = sharedPreference<std::int64_t>("focus_duration", 25);
        const auto said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(focus.get(), c.read);
        Preferences::standard().flush();
        const auto stored = json::parse(home.root().read(preferencesFile))["focus_duration"];
        if (c.replaced) {
            EXPECT_EQ(stored, 25);
            EXPECT_NE(said.find("focus_duration"), std::string::npos) << said;
        } else {
            EXPECT_EQ(stored, json::parse(c.stored));
            EXPECT_EQ(said, "");
        }
    }
}

TEST(PreferenceValueTest, AnEditOfTheFileIsTakenOverAtOnceByEveryHolder) {
    testing::ScopedXdgHome home;
    MainLoop loop;
    const auto focus = sharedPreference<std::int64_t>("focus_duration", 25);
    std::vector<std::int64_t> seen;
    auto observing = focus.observe([&](std::int64_t minutes) { seen.push_back(minutes); });
    // The default stored at the binding is in the file before the edit.
    Preferences::standard().flush();
    AtomicFile::write(home.configHome() / "tavlen/preferences.json", R"({"focus_duration": 40.0, "by_hand": true})");
    ASSERT_TRUE(loop.runUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen.back(), 40);
    EXPECT_EQ(focus.get(), 40);
    EXPECT_EQ(Preferences::standard().value("by_hand"), json(true));
}

TEST(PreferencesTest, AWriteTakesOverWhatItHasNotSeenInsteadOfPuttingBackAnOlderCopy) {
    testing::TempDir folder;
    const auto file = folder.write("preferences.json", R"({"focus_duration": 25, "openai_model": "gpt-4o"})");
    auto& preferences = Preferences::forFile(file);
    ASSERT_EQ(preferences.value("focus_duration"), json(25));
    // An edit the watch may not have seen yet: nobody listens, so nothing watches.
    AtomicFile::write(file, R"({"focus_duration": 50, "short_break_duration": 7})");
    preferences.set("long_break_duration", 20);
    preferences.flush();
    EXPECT_EQ(json::parse(folder.read("preferences.json")),
              json::parse(R"({"focus_duration": 50, "short_break_duration": 7, "long_break_duration": 20})"));
    EXPECT_EQ(preferences.value("focus_duration"), json(50));
    EXPECT_EQ(preferences.value("openai_model"), std::nullopt);
}

TEST(PreferencesTest, AFileNestedTooDeepOrWithBytesAfterItsObjectIsUnreadableAndKeptAsIs) {
    const std::string deep = R"({"focus_duration": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
    const std::string afterNul = std::string(R"({"focus_duration": 2})") + '\0' + R"({"openai_api_key": "sk-1"})";
    for (const auto& content : {deep, afterNul}) {
        SCOPED_TRACE(content.substr(0, 40));
        testing::TempDir folder;
        const auto file = folder.write("preferences.json", content);
        ::testing::internal::CaptureStderr();
        auto& preferences = Preferences::forFile(file);
        const auto said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("cannot read the preferences"), std::string::npos) << said;
        EXPECT_EQ(preferences.value("focus_duration"), std::nullopt);
        EXPECT_EQ(folder.read("preferences.json"), content);
        // The next write keeps the unreadable file aside, byte for byte, before replacing it.
        preferences.set("short_break_duration", 7);
        preferences.flush();
        EXPECT_EQ(folder.read("preferences.json.unreadable-1"), content);
        EXPECT_EQ(json::parse(folder.read("preferences.json")), json::parse(R"({"short_break_duration": 7})"));
    }
}

// Preferences kept in a synced folder behind a link: the unreadable file there is kept
// aside beside itself and the link stays; once its target is gone, writes go through the
// link again rather than being refused.
TEST(PreferencesTest, AnUnreadableFileBehindALinkIsKeptAsideBesideItsTarget) {
    for (const bool targetRemoved : {false, true}) {
        SCOPED_TRACE(targetRemoved);
        testing::TempDir folder;
        folder.write("synced/preferences.json", "{\"focus_duration\": 2");
        std::filesystem::create_directories(folder / "config");
        const auto linked = folder / "config/preferences.json";
        std::filesystem::create_symlink("../synced/preferences.json", linked);
        ::testing::internal::CaptureStderr();
        auto& preferences = Preferences::forFile(linked);
        if (targetRemoved) std::filesystem::remove(folder / "synced/preferences.json");
        preferences.set("short_break_duration", 7);
        preferences.flush();
        ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(std::filesystem::is_symlink(linked));
        EXPECT_EQ(std::filesystem::read_symlink(linked), "../synced/preferences.json");
        EXPECT_EQ(std::filesystem::exists(folder / "synced/preferences.json.unreadable-1"), !targetRemoved);
        if (!targetRemoved) {
            EXPECT_EQ(folder.read("synced/preferences.json.unreadable-1"), "{\"focus_duration\": 2");
        }
        EXPECT_EQ(json::parse(folder.read("synced/preferences.json")), json::parse(R"({"short_break_duration": 7})"));
    }
}

constexpr int keysPerWriter = 150;

// A writer of the race below, in a process of its own: stores keys "<prefix>-0", "<prefix>-1",
// ... one after another into the file both writers share.
TEST(PreferencesChild, DISABLED_StoresItsKeysOneAfterAnother) {
    const char* file = std::getenv("TAVLEN_TEST_PREFERENCES");
    const char* prefix = std::getenv("TAVLEN_TEST_PREFIX");
    ASSERT_TRUE(file && prefix);
    auto& preferences = Preferences::forFile(file);
    for (int n = 0; n < keysPerWriter; ++n) preferences.set(std::string(prefix) + "-" + std::to_string(n), n);
    // A change that found the other writer holding the file follows from a thread of its own.
    preferences.flush();
}

TEST(PreferencesTest, TwoProcessesStoringDifferentKeysAtOnceLoseNone) {
    testing::TempDir folder;
    const auto file = folder / "config/preferences.json";
    const auto writer = [&](const std::string& prefix) {
        ProcessOptions options;
        options.executable = std::filesystem::read_symlink("/proc/self/exe");
        options.arguments = {"--gtest_also_run_disabled_tests",
                             "--gtest_filter=PreferencesChild.DISABLED_StoresItsKeysOneAfterAnother"};
        options.environment = {{"TAVLEN_TEST_PREFERENCES", file.string()}, {"TAVLEN_TEST_PREFIX", prefix}};
        options.timeLimit = 90s;
        return runProcess(options);
    };
    ProcessResult first;
    std::thread other([&] { first = writer("first"); });
    const auto second = writer("second");
    other.join();
    ASSERT_EQ(first.exitCode, 0) << first.standardOutput << first.standardError;
    ASSERT_EQ(second.exitCode, 0) << second.standardOutput << second.standardError;

    const auto stored = json::parse(folder.read("config/preferences.json"));
    std::vector<std::string> lost;
    for (const std::string prefix : {"first", "second"}) {
        for (int n = 0; n < keysPerWriter; ++n) {
            const auto key = prefix + "-" + std::to_string(n);
            if (!stored.contains(key)) lost.push_back(key);
        }
    }
    EXPECT_TRUE(lost.empty()) << lost.size() << " keys lost, the first " << lost.front();
    EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms(0600));
    EXPECT_EQ(std::filesystem::status(file.parent_path()).permissions(), std::filesystem::perms(0700));
}

// Another writer of the file, in a process of its own: holds the file's lock, says so, and
// writes each line of its standard input as the file, until the input ends.
TEST(PreferencesChild, DISABLED_HoldsTheLockAndWritesWhatItIsGiven) {
    const char* file = std::getenv("TAVLEN_TEST_PREFERENCES");
    ASSERT_TRUE(file);
    const FileUpdateLock holding(file);
    std::puts("locked");
    std::fflush(stdout);
    for (std::string line; std::getline(std::cin, line);) {
        ReplacedFile::writeOwnerOnly(file, line);
        std::puts("written");
        std::fflush(stdout);
    }
}

// The UI thread changes a preference while another process holds the file's lock for as
// long as it likes: the change answers at once, and reaches the file once the lock is free,
// with what the other process wrote meanwhile.
TEST(PreferencesTest, AChangeWhileAnotherProcessHoldsTheFileAnswersAtOnceAndIsWrittenWhenItLetsGo) {
    testing::ScopedXdgHome home;
    MainLoop loop;
    const auto file = home.configHome() / "tavlen/preferences.json";
    home.root().write(preferencesFile, R"({"focus_duration": 25})");
    auto focus = sharedPreference<std::int64_t>("focus_duration", 25);
    std::vector<std::int64_t> seen;
    auto observing = focus.observe([&](std::int64_t minutes) { seen.push_back(minutes); });

    ProcessOptions options;
    options.executable = std::filesystem::read_symlink("/proc/self/exe");
    options.arguments = {"--gtest_also_run_disabled_tests",
                         "--gtest_filter=PreferencesChild.DISABLED_HoldsTheLockAndWritesWhatItIsGiven"};
    options.environment = {{"TAVLEN_TEST_PREFERENCES", file.string()}};
    const auto other = ChildProcess::start(options);
    testing::OutputDrain said(*other);
    const auto count = [&](const std::string& word) {
        const auto text = said.text();
        std::size_t found = 0;
        for (auto at = text.find(word + "\n"); at != std::string::npos; at = text.find(word + "\n", at + 1)) ++found;
        return found;
    };
    ASSERT_TRUE(loop.runUntil([&] { return count("locked") == 1; })) << said.text();

    // Should the change wait for the lock, the other process lets go after a generous bound.
    ASSERT_TRUE(testing::returnsUnblocked([&] { focus.set(30); }, [&] { other->closeStdin(); }))
        << "the change waited for the other process's lock";
    EXPECT_EQ(focus.get(), 30);
    ASSERT_TRUE(loop.runUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen.back(), 30);

    // The other process writes a key of its own meanwhile; the waiting change survives it.
    const std::string theirs = R"({"focus_duration": 25, "by_hand": true})";
    ASSERT_EQ(::write(other->stdinFd(), (theirs + "\n").data(), theirs.size() + 1),
              static_cast<ssize_t>(theirs.size() + 1));
    ASSERT_TRUE(loop.runUntil([&] { return count("written") == 1; })) << said.text();
    ASSERT_TRUE(loop.runUntil([&] { return Preferences::forFile(file).value("by_hand") == json(true); }));
    EXPECT_EQ(focus.get(), 30);
    EXPECT_EQ(home.root().read(preferencesFile), theirs);
    // Quitting now would wait a bounded time only, and say what it did not write.
    ::testing::internal::CaptureStderr();
    Preferences::forFile(file).flush(std::chrono::steady_clock::now() + 50ms);
    const auto notWritten = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(notWritten.find("did not write " + file.string()), std::string::npos) << notWritten;

    other->closeStdin();
    ASSERT_TRUE(loop.runUntil([&] { return json::parse(home.root().read(preferencesFile))["focus_duration"] == 30; }));
    EXPECT_EQ(json::parse(home.root().read(preferencesFile)),
              json::parse(R"({"focus_duration": 30, "by_hand": true})"));
    EXPECT_EQ(other->wait(), (ProcessExit{0, 0})) << said.text();
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".conflict-1"));
}

// Forty changes in a row, as a key typed into a field: each is in effect at once, and the
// file is written a few times, the first change at once and the last one at the flush.
TEST(PreferencesTest, ChangesInARowAreWrittenAFewTimesWithTheLastValue) {
    testing::TempDir folder;
    auto& preferences = Preferences::forFile(folder / "preferences.json");
    const auto startedAt = std::chrono::steady_clock::now();
    std::string key = "sk-";
    for (int n = 0; n < 40; ++n) {
        key += static_cast<char>('a' + n % 26);
        preferences.set("openai_api_key", key);
        EXPECT_EQ(preferences.value("openai_api_key"), json(key));
    }
    const auto took = std::chrono::steady_clock::now() - startedAt;
    preferences.flush();
    EXPECT_EQ(json::parse(folder.read("preferences.json")), json({{"openai_api_key", key}}));
    EXPECT_GE(preferences.writeCount(), 1u);
    EXPECT_LE(preferences.writeCount(), 2u + static_cast<std::size_t>(took / Preferences::writeInterval));
}

// A change the file refuses stays in effect, is said (UnsavedFiles), and is written once
// the file takes writes again, which ends what was said.
TEST(PreferencesTest, AChangeTheFileRefusesIsKeptSaidAndWrittenOnceItTakesWrites) {
    MainLoop loop;
    testing::TempDir folder;
    const auto file = folder.write("preferences.json", R"({"focus_duration": 25})");
    auto& preferences = Preferences::forFile(file);
    std::optional<testing::ImmutableFile> immutable(std::in_place, file);
    if (!immutable->immutable()) GTEST_SKIP() << immutable->whyNot();
    std::vector<UnsavedFiles> seen;
    const auto observing =
        UnsavedFiles::shared().observe([&](const UnsavedFiles& unsaved) { seen.push_back(unsaved); });

    preferences.set("focus_duration", 30);
    ASSERT_TRUE(loop.runUntil([&] { return !seen.empty(); }));
    ASSERT_EQ(seen.back().files.size(), 1u);
    EXPECT_EQ(seen.back().files.front().label, "設定ファイル");
    EXPECT_EQ(seen.back().files.front().path, file);
    EXPECT_EQ(preferences.value("focus_duration"), json(30));
    EXPECT_EQ(folder.read("preferences.json"), R"({"focus_duration": 25})");
    EXPECT_EQ(preferences.writeNow(std::chrono::steady_clock::now() + 60s), seen.back().files.front().text());

    immutable.reset();
    ASSERT_TRUE(loop.runUntil([&] { return seen.back().files.empty(); }));
    EXPECT_EQ(json::parse(folder.read("preferences.json")), json::parse(R"({"focus_duration": 30})"));
}

// Without the file's lock a write could replace unseen what another process stores
// meanwhile. A lock file that cannot be opened or locked leaves the change in effect and
// waiting, named with the lock file, until the lock can be had; the file is not written before.
TEST(PreferencesTest, AChangeWhoseLockFileCannotBeOpenedWaitsIsSaidAndIsWrittenOnceItCan) {
    using Obstacle = testing::LockFileObstacle;
    testing::TempDir folder;
    const auto file = folder.write("config/preferences.json", R"({"focus_duration": 25})");
    std::filesystem::permissions(file, std::filesystem::perms(0600));
    auto& preferences = Preferences::forFile(file);
    const auto unsaved = [&] {
        std::vector<std::string> listed;
        for (const auto& f : UnsavedFiles::shared().get().files) {
            if (f.path == file) listed.push_back(f.text());
        }
        return listed;
    };
    std::int64_t minutes = 25;
    for (const auto kind : Obstacle::kinds()) {
        SCOPED_TRACE(Obstacle::name(kind));
        const auto onDisk = folder.read("config/preferences.json");
        {
            const Obstacle obstacle(file, kind);
            preferences.set("focus_duration", ++minutes);
            const auto said = preferences.writeNow(std::chrono::steady_clock::now() + 60s);
            ASSERT_TRUE(said.has_value()) << "written without the file's lock";
            EXPECT_NE(said->find("設定ファイル"), std::string::npos) << *said;
            EXPECT_NE(said->find(obstacle.path().string()), std::string::npos) << *said;
            EXPECT_EQ(unsaved(), std::vector<std::string>{*said});
            EXPECT_EQ(folder.read("config/preferences.json"), onDisk);
            EXPECT_EQ(preferences.value("focus_duration"), json(minutes));
        }
        EXPECT_EQ(preferences.writeNow(std::chrono::steady_clock::now() + 60s), std::nullopt);
        EXPECT_EQ(json::parse(folder.read("config/preferences.json")), json({{"focus_duration", minutes}}));
        EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms(0600));
        EXPECT_TRUE(unsaved().empty());
    }
}

TEST(PreferencesTest, AnUnreadableFileIsKeptAsideWhereNoReplaceRenamesAreRefusedAndNeverOverwrittenOtherwise) {
    struct Case {
        int refusal;
        bool keptAside;
    };
    for (const auto c : {Case{EINVAL, true}, Case{ENOSYS, true}, Case{EPERM, false}}) {
        SCOPED_TRACE(c.refusal);
        testing::TempDir folder;
        const auto file = folder.write("preferences.json", "{\"focus_duration\": 2");
        ::testing::internal::CaptureStderr();
        auto& preferences = Preferences::forFile(file);
        {
            // Also over the checks: a change not written is tried again.
            RefusedNoReplace refused(c.refusal);
            preferences.set("focus_duration", 30);
            preferences.flush();
            const auto said = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(preferences.value("focus_duration"), json(30));
            if (c.keptAside) {
                EXPECT_EQ(folder.read("preferences.json.unreadable-1"), "{\"focus_duration\": 2");
                EXPECT_EQ(json::parse(folder.read("preferences.json")), json::parse(R"({"focus_duration": 30})"));
            } else {
                EXPECT_FALSE(std::filesystem::exists(folder / "preferences.json.unreadable-1"));
                EXPECT_EQ(folder.read("preferences.json"), "{\"focus_duration\": 2");
                EXPECT_NE(said.find("did not write"), std::string::npos) << said;
            }
        }
        // Nothing waits to be written into the folder once it is gone.
        preferences.flush();
    }
}

}  // namespace
}  // namespace tavlen
