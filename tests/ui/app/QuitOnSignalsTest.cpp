#include "base/ChildProcess.h"
#include "support/TempDir.h"
#include "ui/WidgetSnapshot.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <optional>

namespace tavlen {
namespace {

// A logout or Ctrl-C ends the application the orderly way, as its Quit does, so that the
// pending writes are flushed: the process exits with status 0 instead of dying by the signal.
TEST(QuitOnSignalsTest, ATerminationSignalQuitsTheApplicationNormally) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        testing::TempDir home;
        std::filesystem::create_directories(home / "runtime");
        std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
        ProcessOptions options;
        options.executable = TAVLEN_EXECUTABLE;
        options.environment = {
            {"QT_QPA_PLATFORM", "offscreen"},
            {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (home / "no-bus").string()},
            {"XDG_DATA_HOME", (home / "data").string()},
            {"XDG_CONFIG_HOME", (home / "config").string()},
            {"XDG_RUNTIME_DIR", (home / "runtime").string()},
            {"ASAN_OPTIONS", "detect_leaks=0"},
        };
        auto app = ChildProcess::start(options);
        // The preferences are written when the store is built, after the handler is in place.
        ASSERT_TRUE(testing::eventually(
            [&] { return std::filesystem::exists(home / "config/tavlen/preferences.json"); }, true, 60000));
        ::kill(app->pid(), signal);
        std::optional<ProcessExit> exit;
        ASSERT_TRUE(testing::eventually(
            [&] {
                if (!exit) exit = app->tryWait();
                return exit.has_value();
            },
            true, 60000));
        EXPECT_EQ(*exit, (ProcessExit{0, 0})) << "signal " << signal;
    }
}

}  // namespace
}  // namespace tavlen
