/*
 * Builds MCPClient values: live wraps each operation around one MCPClientActor, and testValue
 * returns fixed answers. Each live lambda holds its own copy of the shared_ptr, so the actor lives
 * as long as any copy of the client. All copies reach the same actor and so the same server.
 */
#include "clients/mcp/MCPClient.h"

#include "clients/mcp/MCPClientActor.h"

namespace tavlen {

MCPClient MCPClient::live(std::shared_ptr<MCPClientActor> actor) {
    return MCPClient{
        .connect = [actor](const std::string& command, const std::vector<std::string>& arguments,
                           std::stop_token stop) { return actor->performConnect(command, arguments, std::move(stop)); },
        .sendMessage = [actor](const std::vector<MCPMessage>& messages,
                               std::stop_token stop) { return actor->performSendMessage(messages, std::move(stop)); },
        .listTools = [actor](std::stop_token stop) { return actor->performListTools(std::move(stop)); },
        .disconnect = [actor] { actor->performDisconnect(); },
        .isConnected = [actor] { return actor->isConnected(); },
        .isServing = [actor](const std::string& command,
                             const std::vector<std::string>& arguments) { return actor->isServing(command, arguments); },
    };
}

MCPClient MCPClient::liveValue() {
    // A function-local static is made once on first call, even when several threads race. Every
    // liveValue shares it, so one caller's connect replaces the server for all of them.
    static const auto shared = std::make_shared<MCPClientActor>();
    return live(shared);
}

MCPClient MCPClient::testValue() {
    // Connect returns default capabilities, but isConnected stays false even afterwards.
    return MCPClient{
        .connect = [](const std::string&, const std::vector<std::string>&,
                      std::stop_token) { return MCPServerCapabilities(); },
        .sendMessage = [](const std::vector<MCPMessage>&, std::stop_token) { return std::string("Test response"); },
        .listTools = [](std::stop_token) { return std::vector<MCPToolDefinition>(); },
        .disconnect = [] {},
        .isConnected = [] { return false; },
        .isServing = [](const std::string&, const std::vector<std::string>&) { return false; },
    };
}

}  // namespace tavlen
