#include "mcp/transport/MCPStreamServer.h"

#include "base/StopEvent.h"
#include "mcp/dispatch/MCPServer.h"
#include "mcp/transport/MCPFileDescriptor.h"
#include "mcp/transport/MCPLineBuffer.h"

#include <unistd.h>

#include <csignal>
#include <optional>
#include <string_view>

namespace tavlen {

void MCPStreamServer::run(MCPServer& server) {
    // A client that stops reading makes writes fail instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    serve(server, STDIN_FILENO, STDOUT_FILENO);
}

void MCPStreamServer::serve(MCPServer& server, int inputFd, int outputFd, std::stop_token stop) {
    // The answer of a request carried out when the stop comes still goes to its peer, but
    // the stop ends any wait for the peer to take it.
    std::optional<StopEvent> stopped;
    if (stop.stop_possible()) stopped.emplace(stop);
    const auto write = [&](std::string_view bytes) {
        if (stopped) {
            MCPFileDescriptor::sendAll(outputFd, bytes, stopped->fd());
        } else {
            MCPFileDescriptor::writeAll(outputFd, bytes);
        }
    };
    MCPLineBuffer lines;
    char buffer[MCPFileDescriptor::chunkSize];
    for (;;) {
        const auto count = MCPFileDescriptor::readSome(inputFd, buffer, sizeof buffer);
        if (count <= 0 || stop.stop_requested()) return;
        // A peer that has gone makes the writes fail; the next read then ends the loop.
        lines.append(
            std::string_view(buffer, static_cast<std::size_t>(count)),
            [&](std::string_view line) {
                if (stop.stop_requested()) return;
                if (auto answer = server.answerLine(line)) write(*answer);
            },
            [&] { write(MCPServer::answerTooLongLine(lines.lineLimit())); });
    }
}

}  // namespace tavlen
