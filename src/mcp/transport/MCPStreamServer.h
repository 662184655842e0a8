#pragma once

#include <stop_token>

namespace tavlen {

class MCPServer;

// Serves an MCP server over a byte stream, one JSON-RPC text per line: standard input and
// output, or one socket connection. Keeps the stream's line buffer; the server answers
// each line.
class MCPStreamServer {
public:
    // Serves standard input and output until the input ends.
    static void run(MCPServer& server);
    // Serves the lines read from `inputFd` until it ends, writing each answer whole to
    // `outputFd`. An unfinished last line is dropped. Once `stop` is requested no further
    // line is started, however many have come: their answers would reach no one. The line
    // being carried out then is still answered, as far as `outputFd` (a socket where `stop`
    // can be requested) takes the answer without waiting: a peer that does not read holds
    // no stop.
    static void serve(MCPServer& server, int inputFd, int outputFd, std::stop_token stop = {});
};

}  // namespace tavlen
