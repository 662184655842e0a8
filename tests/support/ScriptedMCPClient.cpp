/*
 * Builds an MCPClient whose calls record what they got in a shared Data and answer from per-call
 * queues that the test fills beforehand. When a queue is empty, the answer comes from
 * MCPClient::testValue(). Data is held by shared_ptr and every access takes its mutex, so the
 * lambdas may run on other threads and outlive this object. Connect sets the connection state and
 * disconnect clears it. `serverExits` marks the server gone. `isServing` combines these with the
 * latest connect.
 */
#include "support/ScriptedMCPClient.h"

namespace tavlen::testing {
namespace {

// The next scripted answer, or `fallback` when none is left; throws a scripted error.
template <class T, class Queue>
T next(Queue& queue, T fallback) {
    // Answers leave in the order they were queued.
    if (queue.empty()) return fallback;
    auto answer = std::move(queue.front());
    queue.pop_front();
    // A queued error is thrown to whoever made the scripted call, after it has left the queue.
    if (auto* error = std::get_if<std::exception_ptr>(&answer)) std::rethrow_exception(*error);
    return std::get<T>(std::move(answer));
}

}  // namespace

MCPClient ScriptedMCPClient::client() const {
    // Each lambda computes its fallback eagerly as the argument of `next`. So the testValue call
    // runs, under the lock, even when a scripted answer is waiting.
    const auto test = MCPClient::testValue();
    return MCPClient{
        .connect =
            [data = data_, test](const std::string& command, const std::vector<std::string>& arguments,
                                 std::stop_token stop) {
                std::lock_guard lock(data->mutex);
                data->connects.push_back({command, arguments});
                // The connect is recorded and the state reset before the answer. A scripted error
                // therefore leaves a recorded connect with `connected` false.
                data->connected = false;  // a connect always disconnects first
                data->exited = false;
                auto capabilities = next(data->connectAnswers, test.connect(command, arguments, stop));
                // Reached only when no error was thrown.
                data->connected = true;
                return capabilities;
            },
        .sendMessage =
            [data = data_, test](const std::vector<MCPMessage>& messages, std::stop_token stop) {
                std::lock_guard lock(data->mutex);
                data->sentMessages.push_back(messages);
                return next(data->messageAnswers, test.sendMessage(messages, stop));
            },
        .listTools =
            [data = data_, test](std::stop_token stop) {
                std::lock_guard lock(data->mutex);
                ++data->listToolsCalls;
                return next(data->toolAnswers, test.listTools(stop));
            },
        .disconnect =
            [data = data_] {
                std::lock_guard lock(data->mutex);
                ++data->disconnects;
                // Disconnecting leaves `exited` as it is; only the next connect clears it.
                data->connected = false;
            },
        .isConnected =
            [data = data_] {
                std::lock_guard lock(data->mutex);
                return data->connected;
            },
        .isServing =
            [data = data_](const std::string& command, const std::vector<std::string>& arguments) {
                std::lock_guard lock(data->mutex);
                // Only the latest connect counts. After connect("a", {}) then connect("b", {}),
                // isServing("a", {}) is false even while connected.
                return data->connected && !data->exited && !data->connects.empty() &&
                       data->connects.back() == Connect{command, arguments};
            },
    };
}

void ScriptedMCPClient::serverExits() {
    std::lock_guard lock(data_->mutex);
    data_->exited = true;
}

void ScriptedMCPClient::answerConnect(MCPServerCapabilities capabilities) {
    std::lock_guard lock(data_->mutex);
    data_->connectAnswers.emplace_back(std::move(capabilities));
}

void ScriptedMCPClient::failConnect(std::exception_ptr error) {
    std::lock_guard lock(data_->mutex);
    data_->connectAnswers.emplace_back(std::move(error));
}

void ScriptedMCPClient::answerSendMessage(std::string text) {
    std::lock_guard lock(data_->mutex);
    data_->messageAnswers.emplace_back(std::move(text));
}

void ScriptedMCPClient::failSendMessage(std::exception_ptr error) {
    std::lock_guard lock(data_->mutex);
    data_->messageAnswers.emplace_back(std::move(error));
}

void ScriptedMCPClient::answerListTools(std::vector<MCPToolDefinition> tools) {
    std::lock_guard lock(data_->mutex);
    data_->toolAnswers.emplace_back(std::move(tools));
}

void ScriptedMCPClient::answerListTools(const std::vector<std::string>& names) {
    std::vector<MCPToolDefinition> tools;
    // Each name fills both of the first two fields; the other two stay empty.
    for (const auto& name : names) tools.push_back({name, name, std::nullopt, std::nullopt});
    answerListTools(std::move(tools));
}

void ScriptedMCPClient::failListTools(std::exception_ptr error) {
    std::lock_guard lock(data_->mutex);
    data_->toolAnswers.emplace_back(std::move(error));
}

void ScriptedMCPClient::setConnected(bool connected) {
    std::lock_guard lock(data_->mutex);
    // Changes only `connected`. The recorded connects and `exited` stay as they are.
    data_->connected = connected;
}

std::vector<ScriptedMCPClient::Connect> ScriptedMCPClient::connects() const {
    std::lock_guard lock(data_->mutex);
    // Copies under the lock, so the test gets a snapshot while calls may go on.
    return data_->connects;
}

std::vector<std::vector<MCPMessage>> ScriptedMCPClient::sentMessages() const {
    std::lock_guard lock(data_->mutex);
    return data_->sentMessages;
}

int ScriptedMCPClient::listToolsCalls() const {
    std::lock_guard lock(data_->mutex);
    return data_->listToolsCalls;
}

int ScriptedMCPClient::disconnects() const {
    std::lock_guard lock(data_->mutex);
    return data_->disconnects;
}

}  // namespace tavlen::testing
