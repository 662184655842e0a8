#include "base/AtomicFile.h"
#include "base/FileUpdateLock.h"
#include "base/JsonObjectMerge.h"
#include "base/Preferences.h"
#include "base/SharedFile.h"
#include "base/SharedPreference.h"
#include "base/UnsavedFiles.h"
#include "support/FlockWaiter.h"
#include "support/FullFileSystem.h"
#include "support/ImmutableFile.h"
#include "support/MainLoop.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

namespace tavlen {

enum class Shade { light, dark };

template <>
struct RawText<Shade> {
    static std::string raw(Shade s) { return s == Shade::light ? "Light" : "Dark"; }
    static std::optional<Shade> fromRaw(std::string_view text) {
        if (text == "Light") return Shade::light;
        if (text == "Dark") return Shade::dark;
        return std::nullopt;
    }
};

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::MainLoop;

// Arrays, merged whole; or objects, merged key by key as the preferences are.
FileCoding<json> jsonCoding(bool objects = false) {
    FileCoding<json> coding{[](const json& value) { return value.dump(); },
                            [objects](std::string_view bytes) -> std::optional<json> {
                                auto parsed = json::parse(bytes, nullptr, false);
                                if (parsed.is_discarded() || parsed.is_object() != objects || !parsed.is_structured()) {
                                    return std::nullopt;
                                }
                                return parsed;
                            }};
    if (objects) coding.merge = mergeJsonObjects<json>;
    return coding;
}

// Another program's read-modify-write of the file, under its lock as the server's.
void writeAsAnotherProgram(const std::filesystem::path& file, const std::function<void(json&)>& change) {
    const FileUpdateLock updating(file);
    auto value = json::parse(AtomicFile::read(file).value());
    change(value);
    AtomicFile::write(file, value.dump());
}

class SharedPreferenceTest : public ::testing::Test {
protected:
    testing::ScopedXdgHome home;
    MainLoop loop;
    // The file once what waits to be written is there.
    json storedFile() {
        Preferences::standard().flush();
        return json::parse(home.root().read("config/tavlen/preferences.json"));
    }
};

TEST_F(SharedPreferenceTest, BindingStoresDefaultsForMissingKeysAndValuesOfAnotherKind) {
    home.root().write("config/tavlen/preferences.json", R"({"focus_duration": "25", "auto_start": false})");
    auto focus = sharedPreference<std::int64_t>("focus_duration", 25);
    auto shortBreak = sharedPreference<std::int64_t>("short_break_duration", 5);
    auto autoStart = sharedPreference<bool>("auto_start", true);
    EXPECT_EQ(focus.get(), 25);
    EXPECT_EQ(shortBreak.get(), 5);
    EXPECT_FALSE(autoStart.get());
    const auto stored = storedFile();
    EXPECT_EQ(stored["focus_duration"], 25);
    EXPECT_EQ(stored["short_break_duration"], 5);
    EXPECT_EQ(stored["auto_start"], false);
}

TEST_F(SharedPreferenceTest, AnUnknownEnumTextReadsTheDefaultAndStaysStored) {
    home.root().write("config/tavlen/preferences.json", R"({"theme": "light", "other": "Light"})");
    EXPECT_EQ(sharedPreference<Shade>("theme", Shade::dark).get(), Shade::dark);
    EXPECT_EQ(sharedPreference<Shade>("other", Shade::dark).get(), Shade::light);
    EXPECT_EQ(storedFile()["theme"], "light");
}

TEST_F(SharedPreferenceTest, AWriteThroughOneHolderIsSeenByEveryHolderAtOnce) {
    auto first = sharedPreference<std::int64_t>("focus_duration", 25);
    auto second = sharedPreference<std::int64_t>("focus_duration", 25);
    first.set(50);
    EXPECT_EQ(second.get(), 50);
    // A direct write into the preferences is taken over before it returns.
    Preferences::standard().set("focus_duration", 15);
    EXPECT_EQ(first.get(), 15);
    EXPECT_EQ(storedFile()["focus_duration"], 15);
}

TEST_F(SharedPreferenceTest, ObserversAreToldOnTheMainThread) {
    auto value = sharedPreference<std::string>("openai_model", "gpt-4o");
    std::vector<std::string> seen;
    auto observing = value.observe([&](const std::string& model) { seen.push_back(model); });
    std::thread([&] { value.set("gpt-4o-mini"); }).join();
    EXPECT_TRUE(seen.empty());
    ASSERT_TRUE(loop.runUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen, std::vector<std::string>{"gpt-4o-mini"});
}

TEST_F(SharedPreferenceTest, TheFileIsReadableOnlyByItsOwnerAndAnUnreadableOneIsKeptAside) {
    home.root().write("config/tavlen/preferences.json", "{not json");
    auto key = sharedPreference<std::string>("openai_api_key", "");
    key.set("secret");
    Preferences::standard().flush();
    struct stat info {};
    ASSERT_EQ(::stat((home.configHome() / "tavlen/preferences.json").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(home.root().read("config/tavlen/preferences.json.unreadable-1"), "{not json");
    EXPECT_EQ(storedFile()["openai_api_key"], "secret");
}

class SharedFileTest : public ::testing::Test {
protected:
    testing::TempDir folder;
    MainLoop loop;
    std::filesystem::path file() const { return folder / "data/items.json"; }
    std::shared_ptr<const FileStorage<json>> storage(const Shared<json>& shared) {
        return std::static_pointer_cast<const FileStorage<json>>(shared.storage());
    }
    // What is kept beside the file: names and contents.
    std::map<std::string, std::string> aside() const {
        std::map<std::string, std::string> kept;
        for (const auto& entry : std::filesystem::directory_iterator(folder / "data")) {
            if (entry.path() == file() || entry.path() == FileUpdateLock::lockFile(file())) continue;
            kept[entry.path().filename().string()] = folder.read("data/" + entry.path().filename().string());
        }
        return kept;
    }
};

TEST_F(SharedFileTest, OneValuePerFileWrittenAtOnceCreatingTheFolder) {
    auto first = sharedFile<json>(file(), json::array(), jsonCoding());
    auto second = sharedFile<json>(file(), json::array(), jsonCoding());
    EXPECT_EQ(first.storage(), second.storage());
    first.set(json::array({1}));
    EXPECT_EQ(second.get(), json::array({1}));
    ASSERT_TRUE(loop.runUntil([&] { return storage(first)->writeCount() == 1; }));
    EXPECT_EQ(folder.read("data/items.json"), "[1]");
}

TEST_F(SharedFileTest, AHundredChangesWithinASecondGiveAtMostTwoWritesAndTheLastValue) {
    auto items = sharedFile<json>(file(), json::array(), jsonCoding());
    for (int i = 0; i < 100; ++i) {
        items.withLock([i](json& value) { value.push_back(i); });
    }
    ASSERT_TRUE(loop.runUntil([&] { return storage(items)->writeCount() >= 1; }));
    // The throttled write comes about a second after the first one.
    ASSERT_TRUE(loop.runUntil([&] { return json::parse(folder.read("data/items.json")).size() == 100; }));
    EXPECT_LE(storage(items)->writeCount(), 2u);
}

TEST_F(SharedFileTest, FlushWritesThePendingChangeAtOnce) {
    auto items = sharedFile<json>(file(), json::array(), jsonCoding());
    items.set(json::array({1}));
    ASSERT_TRUE(loop.runUntil([&] { return storage(items)->writeCount() == 1; }));
    items.set(json::array({2}));
    flushSharedFiles();
    EXPECT_EQ(folder.read("data/items.json"), "[2]");
}

// The watch may see another program's version late: a flush takes it over itself, so that
// whoever flushed reads what the file holds, with nothing pending or without.
TEST_F(SharedFileTest, AfterAFlushTheValueIsTheFilesVersion) {
    auto items = sharedFile<json>(file(), json::object(), jsonCoding(true));
    items.set(json{{"a", 0}});
    flushSharedFiles();
    for (int round = 1; round <= 200; ++round) {
        SCOPED_TRACE(round);
        if (round % 2 == 0) items.withLock([round](json& value) { value["ours"] = round; });
        writeAsAnotherProgram(file(), [round](json& value) { value["theirs"] = round; });
        flushSharedFiles();
        EXPECT_EQ(items.get()["theirs"], round);
        EXPECT_EQ(items.get(), json::parse(folder.read("data/items.json")));
    }
}

TEST_F(SharedFileTest, AWriteByAnotherProcessReachesAnObserverOnTheMainThread) {
    auto items = sharedFile<json>(file(), json::array(), jsonCoding());
    std::vector<json> seen;
    auto observing = items.observe([&](const json& value) { seen.push_back(value); });
    const auto command = "printf '[7,8]' > " + file().string() + ".tmp && mv " + file().string() + ".tmp " +
                         file().string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(loop.runUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen.back(), json::array({7, 8}));
    EXPECT_EQ(items.get(), json::array({7, 8}));
    // A write that cannot be read is not taken over.
    ASSERT_EQ(std::system(("printf 'oops' > " + file().string()).c_str()), 0);
    items.set(json::array({9}));
    flushSharedFiles();
    EXPECT_EQ(folder.read("data/items.json"), "[9]");
    EXPECT_EQ(folder.read("data/items.json.unreadable-1"), "oops");
}

// The fault this guards against: a change waiting for the next write was dropped when the
// watch took over a version another program wrote meanwhile.
TEST_F(SharedFileTest, AChangeWaitingToBeWrittenOutlivesAVersionAnotherProgramWroteMeanwhile) {
    // Every write after the first waits an hour, so the change below waits until the flush.
    const auto items =
        std::make_shared<FileStorage<json>>(file(), json::object(), jsonCoding(true), std::chrono::hours(1));
    items->start();
    items->set(json{{"a", 1}});
    ASSERT_TRUE(loop.runUntil([&] { return items->writeCount() == 1; }));
    items->withLock([](json& value) { value["ours"] = 2; });
    writeAsAnotherProgram(file(), [](json& value) { value["theirs"] = 3; });
    ASSERT_TRUE(loop.runUntil([&] { return items->get().contains("theirs"); }));
    EXPECT_EQ(items->get(), json::parse(R"({"a": 1, "ours": 2, "theirs": 3})"));
    EXPECT_EQ(json::parse(folder.read("data/items.json")), json::parse(R"({"a": 1, "theirs": 3})"));
    items->flush();
    EXPECT_EQ(json::parse(folder.read("data/items.json")), json::parse(R"({"a": 1, "ours": 2, "theirs": 3})"));
    EXPECT_EQ(items->writeCount(), 2u);
    EXPECT_TRUE(aside().empty());
}

// Of one part that both sides changed the change made later stays, by the file's time for
// theirs; the other side's whole version is kept beside the file.
TEST_F(SharedFileTest, OfAPartBothSidesChangedTheLaterChangeStaysAndTheOtherVersionIsKeptAside) {
    struct Case {
        const char* what;
        std::chrono::hours theirsWritten;  // from now
        const char* stays;
        const char* keptAside;
    };
    const Case cases[] = {
        {"theirs later", std::chrono::hours(1), R"({"a": 2, "b": 1, "c": 2})", R"({"a":1,"b":1})"},
        {"ours later", std::chrono::hours(-1), R"({"a": 1, "b": 1, "c": 2})", R"({"a":2,"c":2})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder / "data");
        folder.write("data/items.json", R"({"a":0})");
        // Not started: no watch, so the other version is met by the write.
        const auto items = std::make_shared<FileStorage<json>>(file(), json::object(), jsonCoding(true));
        items->set(json{{"a", 1}, {"b", 1}});
        AtomicFile::write(file(), R"({"a":2,"c":2})");
        std::filesystem::last_write_time(file(), std::filesystem::file_time_type::clock::now() + c.theirsWritten);
        items->flush();
        EXPECT_EQ(json::parse(folder.read("data/items.json")), json::parse(c.stays));
        EXPECT_EQ(items->get(), json::parse(c.stays));
        EXPECT_EQ(aside(), (std::map<std::string, std::string>{{"items.json.conflict-1", c.keptAside}}));
    }
}

// Another program's write can land just before ours, before the watch has seen it. A
// storage that is not started has no watch, so here it never sees it: the write itself
// must notice that the file is not the version it last wrote or read.
TEST_F(SharedFileTest, AWriteTheWatchHasNotSeenYetIsKeptAsideNotOverwritten) {
    namespace fs = std::filesystem;
    const auto replace = [&](const std::string& bytes) { AtomicFile::write(file(), bytes); };
    const auto inPlace = [&](const std::string& bytes) { folder.write("data/items.json", bytes); };
    struct Case {
        const char* name;
        bool readAtStart;  // else the storage wrote the file first
        std::function<void()> outsideWrite;
        const char* keptAs;  // none: nothing is kept aside
        const char* kept;
    };
    const Case cases[] = {
        {"unreadable, in place", false, [&] { inPlace("oops"); }, "items.json.unreadable-1", "oops"},
        {"unreadable, after a read", true, [&] { inPlace("oops"); }, "items.json.unreadable-1", "oops"},
        {"another version", false, [&] { replace("[5]"); }, "items.json.conflict-1", "[5]"},
        {"another version, after a read", true, [&] { replace("[5,6]"); }, "items.json.conflict-1", "[5,6]"},
        {"the same bytes again", false, [&] { replace("[1]"); }, nullptr, nullptr},
        {"removed", true, [&] { fs::remove(file()); }, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder / "data");
        if (c.readAtStart) folder.write("data/items.json", "[1]");
        const auto items = std::make_shared<FileStorage<json>>(file(), json::array(), jsonCoding());
        if (!c.readAtStart) {
            items->set(json::array({1}));
            items->flush();
        }
        ASSERT_EQ(folder.read("data/items.json"), "[1]");
        c.outsideWrite();
        items->set(json::array({9}));
        items->flush();
        EXPECT_EQ(folder.read("data/items.json"), "[9]");
        std::vector<std::string> aside;
        for (const auto& entry : fs::directory_iterator(folder / "data")) {
            if (entry.path() != file() && entry.path() != FileUpdateLock::lockFile(file()))
                aside.push_back(entry.path().filename().string());
        }
        if (c.keptAs) {
            EXPECT_EQ(aside, std::vector<std::string>{c.keptAs});
            EXPECT_EQ(folder.read("data/" + std::string(c.keptAs)), c.kept);
        } else {
            EXPECT_TRUE(aside.empty());
        }
    }
}

TEST_F(SharedFileTest, AFileThatCannotBeKeptAsideIsNotOverwritten) {
    // Every name for keeping it aside is taken.
    for (int n = 1; n < 1000; ++n) folder.write("data/items.json.unreadable-" + std::to_string(n), "");
    const auto items = std::make_shared<FileStorage<json>>(file(), json::array(), jsonCoding());
    folder.write("data/items.json", "oops");
    items->set(json::array({9}));
    items->flush();
    EXPECT_EQ(folder.read("data/items.json"), "oops");
    EXPECT_EQ(items->writeCount(), 0u);
    // Once the way is clear, the change that waited is written.
    std::filesystem::remove(folder / "data/items.json.unreadable-1");
    items->flush();
    EXPECT_EQ(folder.read("data/items.json"), "[9]");
    EXPECT_EQ(folder.read("data/items.json.unreadable-1"), "oops");
}

TEST_F(SharedFileTest, AnUnreadableFileIsKeptAsideBeforeTheFirstWrite) {
    folder.write("data/items.json", "[1, 2");
    auto items = sharedFile<json>(file(), json::array(), jsonCoding());
    EXPECT_EQ(items.get(), json::array());
    EXPECT_EQ(folder.read("data/items.json"), "[1, 2");
    items.set(json::array({3}));
    flushSharedFiles();
    EXPECT_EQ(folder.read("data/items.json"), "[3]");
    EXPECT_EQ(folder.read("data/items.json.unreadable-1"), "[1, 2");
}

// A server's read-modify-write of the file must not be replaced unseen by ours.
TEST_F(SharedFileTest, AWriteWaitsForTheLockOfAnotherWriterOfTheFile) {
    const auto items = std::make_shared<FileStorage<json>>(file(), json::array(), jsonCoding());
    std::optional<FileUpdateLock> otherWriter(std::in_place, file());
    items->set(json::array({1}));
    std::thread writing([&] { items->flush(); });
    EXPECT_TRUE(testing::waitForFlockWaiter(FileUpdateLock::lockFile(file())));
    EXPECT_FALSE(std::filesystem::exists(file()));
    otherWriter.reset();
    writing.join();
    EXPECT_EQ(folder.read("data/items.json"), "[1]");
}

// Quitting waits for another writer of the file a bounded time only; the change stays
// pending and is written once the way is free.
TEST_F(SharedFileTest, AFlushGivesUpOnAnotherWritersLockAtItsDeadlineAndWritesLater) {
    const auto items = std::make_shared<FileStorage<json>>(file(), json::array(), jsonCoding());
    std::optional<FileUpdateLock> otherWriter(std::in_place, file());
    items->set(json::array({1}));
    ::testing::internal::CaptureStderr();
    items->flush(std::chrono::steady_clock::now() + 50ms);
    const auto said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("did not write"), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists(file()));
    otherWriter.reset();
    items->flush(std::chrono::steady_clock::now() + 60s);
    EXPECT_EQ(folder.read("data/items.json"), "[1]");
}

// How a file is made to refuse writes for real, and to take them again.
struct WriteRefusal {
    // Makes `file` refuse writes; "" when it does, else why it cannot here.
    std::function<std::string(const std::filesystem::path& file)> refuse;
    std::function<void()> allow;
};

// A change that the file cannot take waits in memory, is said with its cause (on the main
// thread, and to whoever writes now), is tried again after a growing delay, and is written
// as soon as the file takes it, which ends what was said.
void keepsSaysAndWritesOnceTheFileTakesIt(const std::filesystem::path& file, WriteRefusal refusal) {
    MainLoop loop;
    constexpr auto interval = 20ms;
    const auto storage = std::make_shared<FileStorage<json>>(file, json::array(), jsonCoding(), interval);
    storage->start();
    Shared<json> items(storage);
    items.set(json::array({1}));
    ASSERT_EQ(items.writeNow(std::chrono::steady_clock::now() + 60s, {}), std::nullopt);
    if (const auto whyNot = refusal.refuse(file); !whyNot.empty()) GTEST_SKIP() << whyNot;

    std::vector<UnsavedFiles> seen;
    const auto observing =
        UnsavedFiles::shared().observe([&](const UnsavedFiles& unsaved) { seen.push_back(unsaved); });
    const auto changedAt = std::chrono::steady_clock::now();
    items.set(json::array({1, 2}));
    ASSERT_TRUE(loop.runUntil([&] { return !seen.empty(); }));
    ASSERT_EQ(seen.back().files.size(), 1u);
    const auto listed = seen.back().files.front();
    EXPECT_EQ(listed.path, file);
    EXPECT_EQ(listed.label, "ファイル");
    EXPECT_FALSE(listed.why.empty());
    EXPECT_EQ(items.get(), json::array({1, 2}));
    EXPECT_EQ(AtomicFile::read(file), "[1]");
    EXPECT_EQ(items.writeNow(std::chrono::steady_clock::now() + 60s, {}), listed.text());

    // Tried again, after the interval and then twice as long: not in a loop.
    ASSERT_TRUE(loop.runUntil([&] { return storage->failedWriteCount() >= 4; }));
    EXPECT_GE(std::chrono::steady_clock::now() - changedAt, interval + 2 * interval);

    refusal.allow();
    ASSERT_TRUE(loop.runUntil([&] { return seen.back().files.empty(); }));
    EXPECT_EQ(AtomicFile::read(file), "[1,2]");
}

TEST(SharedFileWriteFailureTest, AChangeAnImmutableFileRefusesIsKeptSaidAndWrittenOnceItTakesWrites) {
    testing::TempDir folder;
    std::optional<testing::ImmutableFile> immutable;
    keepsSaysAndWritesOnceTheFileTakesIt(folder / "items.json", {[&](const std::filesystem::path& file) {
                                                                     immutable.emplace(file);
                                                                     return immutable->whyNot();
                                                                 },
                                                                 [&] { immutable.reset(); }});
}

TEST(SharedFileWriteFailureTest, AChangeAFullFileSystemRefusesIsKeptSaidAndWrittenOnceThereIsRoom) {
    testing::FullFileSystem disk;
    if (!disk.mounted()) GTEST_SKIP() << disk.whyNot();
    keepsSaysAndWritesOnceTheFileTakesIt(disk.path() / "items.json", {[&](const std::filesystem::path&) {
                                                                          disk.fill();
                                                                          return disk.whyNot();
                                                                      },
                                                                      [&] { disk.makeRoom(); }});
}

// Quitting tries once more whatever the delay before the next try, and says what it could
// not write.
TEST(SharedFileWriteFailureTest, AFlushTriesAChangeThatFailedAtOnce) {
    testing::TempDir folder;
    const auto file = folder / "items.json";
    const auto storage = std::make_shared<FileStorage<json>>(file, json::array(), jsonCoding(), std::chrono::hours(1));
    storage->start();
    storage->set(json::array({1}));
    storage->flush();
    std::optional<testing::ImmutableFile> immutable(std::in_place, file);
    if (!immutable->immutable()) GTEST_SKIP() << immutable->whyNot();
    storage->set(json::array({1, 2}));
    storage->flush();
    EXPECT_GE(storage->failedWriteCount(), 1u);
    EXPECT_EQ(UnsavedFiles::shared().get().files.size(), 1u);
    immutable.reset();
    storage->flush();
    EXPECT_EQ(AtomicFile::read(file), "[1,2]");
    EXPECT_TRUE(UnsavedFiles::shared().get().files.empty());
}

TEST(SharedCurrentValueTest, AKeptValueStaysAsItWasAndIsTheCurrentOneUntilAChange) {
    auto list = Shared<std::vector<int>>::inMemory("list", {1});
    const auto kept = list.current();
    list.withLock([](std::vector<int>& value) { value = {1}; });  // the same value: nothing changes
    EXPECT_EQ(&*list.current(), &*kept);
    list.withLock([](std::vector<int>& value) { value.push_back(2); });
    EXPECT_NE(&*list.current(), &*kept);
    EXPECT_EQ(*kept, std::vector<int>{1});
    // Another version with the same value is equal to it.
    EXPECT_EQ(list.current(), Frozen<std::vector<int>>(std::vector<int>{1, 2}));
    EXPECT_FALSE(kept == list.current());
}

}  // namespace
}  // namespace tavlen
