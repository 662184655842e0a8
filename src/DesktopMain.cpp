// The desktop program: the tray application. `tavlen` starts it, from the folder it lies
// in, for every start but `tavlen --mcp`, with that start's arguments and environment.
#include "base/AppPaths.h"
#include "base/InstanceLock.h"
#include "base/TerminationSignals.h"
#include "mcp/transport/MCPSocketPath.h"
#include "mcp/transport/MCPSocketServerThread.h"
#include "storage/AppDatabase.h"
#include "ui/DesktopApp.h"
#include "ui/DesktopDisplay.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// The work-session database, opened and migrated before any client or window can use it:
// one that cannot be opened ends the start, where nothing is lost yet. Null when it failed,
// which is said.
std::shared_ptr<tavlen::AppDatabase> openDatabase() {
    try {
        return tavlen::AppDatabase::open(tavlen::AppPaths::tavlenFolder());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Database initialization failed: %s\n", error.what());
        return nullptr;
    }
}

int runApplication(int argc, char** argv, const std::vector<std::string>& arguments, const std::string& socketPath) {
    // One application per data folder: a second one would take over the socket and write
    // the same files. Taken before the socket server starts.
    std::unique_ptr<tavlen::InstanceLock> instance;
    try {
        instance = tavlen::InstanceLock::tryTake(tavlen::AppPaths::instanceLockFile());
        if (!instance) {
            std::fputs("tavlen is already running (in the system tray, or as an open window)\n", stderr);
            return 0;
        }
    } catch (const std::system_error& error) {
        std::fprintf(stderr, "tavlen: %s; starting without the check for another running tavlen\n", error.what());
    }
    // Without a display the toolkit would abort the process, leaving the socket behind.
    if (!tavlen::DesktopDisplay::available(arguments)) {
        std::fputs("tavlen: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); `tavlen --mcp` is the mode "
                   "that needs none\n",
                   stderr);
        return 1;
    }
    auto database = openDatabase();
    if (!database) return 1;
    tavlen::MCPSocketServerThread socketServer(socketPath);
    socketServer.start();
    // Requests that peers queued are dropped as the quit begins; the one being carried out
    // ends by the time the server is destroyed here, without its write when it still waits
    // for a file.
    return tavlen::runDesktopApplication(argc, argv, std::move(database),
                                         [&socketServer] { socketServer.requestStop(); });
}

}  // namespace

int main(int argc, char** argv) {
    // Before any thread starts: a quit asked from now on is an orderly one (QuitOnSignals).
    tavlen::TerminationSignals::block();
    const std::vector<std::string> arguments(argv, argv + argc);
    // The socket's folder exists before anything else, as in `tavlen --mcp`.
    const auto socketPath = tavlen::mcpSocketPath();
    return runApplication(argc, argv, arguments, socketPath);
}
