/*
 * A table test of DesktopDisplay::available: each case gives environment variables and
 * command-line words, and says whether a display should be available for them.
 */
#include "ui/DesktopDisplay.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tavlen {
namespace {

// One input and its expected answer; a variable absent from the map reads as unset, which differs
// from an empty one only in the map.
struct DisplayCase {
    std::map<std::string, std::string> environment;
    std::vector<std::string> arguments;
    bool available;
};

TEST(DesktopDisplayTest, ADisplayServerOrAPlatformThatNeedsNone) {
    // A semicolon list of platforms counts as available when any entry needs no server, as
    // "xcb;offscreen" shows, while ";" names none; options after the name, as in
    // "vnc:size=800x600", do not matter.
    const std::vector<DisplayCase> cases = {
        {{}, {}, false},
        // An empty variable names no server, as for the toolkit itself.
        {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, {}, false},
        {{{"DISPLAY", ":0"}}, {}, true},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, {}, true},
        {{{"QT_QPA_PLATFORM", "offscreen"}}, {}, true},
        {{{"QT_QPA_PLATFORM", "minimal"}}, {}, true},
        {{{"QT_QPA_PLATFORM", "vnc:size=800x600"}}, {}, true},
        {{{"QT_QPA_PLATFORM", "xcb"}}, {}, false},
        {{{"QT_QPA_PLATFORM", "wayland-egl"}}, {}, false},
        {{{"QT_QPA_PLATFORM", "wayland;xcb"}}, {}, false},
        {{{"QT_QPA_PLATFORM", "xcb;offscreen"}}, {}, true},
        {{{"QT_QPA_PLATFORM", ";"}}, {}, false},
        // The command line overrides the environment, its last word counts.
        {{}, {"-platform", "offscreen"}, true},
        {{}, {"--platform", "offscreen"}, true},
        {{{"QT_QPA_PLATFORM", "offscreen"}}, {"-platform", "xcb"}, false},
        {{}, {"-platform", "offscreen", "-platform", "xcb"}, false},
        {{}, {"-platform"}, false},
        {{}, {"--mcp", "offscreen"}, false},
    };
    for (const auto& item : cases) {
        // The program path comes first, as in argv, so these cases also check that it is never
        // read as an option.
        std::vector<std::string> arguments = {"/usr/bin/tavlen"};
        arguments.insert(arguments.end(), item.arguments.begin(), item.arguments.end());
        const auto lookup = [&](const char* name) -> std::optional<std::string> {
            const auto found = item.environment.find(name);
            if (found == item.environment.end()) return std::nullopt;
            return found->second;
        };
        std::string described;
        // The cases have no names, so the failure message lists the case's variables and arguments
        // instead.
        for (const auto& [name, value] : item.environment) described += name + "=" + value + " ";
        for (const auto& argument : item.arguments) described += argument + " ";
        EXPECT_EQ(DesktopDisplay::available(arguments, lookup), item.available) << described;
    }
}

}  // namespace
}  // namespace tavlen
