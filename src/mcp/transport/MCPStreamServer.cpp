#include "mcp/transport/MCPStreamServer.h"

#include "mcp/dispatch/MCPServer.h"
#include "mcp/transport/MCPFileDescriptor.h"
#include "mcp/transport/MCPLineBuffer.h"

#include <unistd.h>

#include <csignal>
#include <string_view>

namespace tavlen {

void MCPStreamServer::run(MCPServer& server) {
    // A client that stops reading makes writes fail instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    serve(server, STDIN_FILENO, STDOUT_FILENO);
}

void MCPStreamServer::serve(MCPServer& server, int inputFd, int outputFd, std::stop_token stop) {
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
                if (auto answer = server.answerLine(line)) MCPFileDescriptor::writeAll(outputFd, *answer);
            },
            [&] { MCPFileDescriptor::writeAll(outputFd, MCPServer::answerTooLongLine(lines.lineLimit())); });
    }
}

}  // namespace tavlen
