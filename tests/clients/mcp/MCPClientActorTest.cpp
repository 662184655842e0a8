/*
 * Drives MCPClientActor against a fake MCP server, a separate program whose behaviour each test
 * spells out as a list of steps such as expecting a method, sending raw text with id placeholders,
 * logging what it reads, pausing or exiting. The helpers build these scripts: greeting supplies
 * the initialize exchange every connect needs, answer replies to a named request, and script joins
 * parts in order. The tests cover request numbering across connections, how lines are cut, time
 * limits, stop tokens, servers that end, stall or ignore termination, and start failures. The last
 * two tests check the shared live MCPClient value and its test value.
 */
#include "clients/mcp/MCPClient.h"
#include "clients/mcp/MCPClientActor.h"
#include "clients/mcp/MCPClientProtocol.h"
#include "clients/mcp/MCPError.h"
#include "clients/mcp/MCPToolNames.h"
#include "support/ProcessEnds.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <initializer_list>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace tavlen {
namespace {

using namespace std::chrono_literals;
using testing::processEnds;
using testing::TempDir;
using Script = std::vector<std::string>;

// Path to the fake server program, set at build time through a macro.
const std::string fakeServer = TAVLEN_MCP_FAKE_SERVER;

// The fake server's steps that greet the client, declaring `capabilities`.
Script greeting(const std::string& capabilities = R"({"tools":{"listChanged":true}})") {
    // Three steps in this order: wait for initialize, answer it under the id the client used, then
    // wait for the initialized notification before any later step runs.
    return {"expect initialize",
            R"(send {"jsonrpc":"2.0","id":<id:initialize>,"result":{"protocolVersion":"2024-11-05","capabilities":)" +
                capabilities + R"(,"serverInfo":{"name":"fake","version":"1"}}})" + "\n",
            "expect notifications/initialized"};
}

// Appends each part's steps in the order given, so a prelude such as a log or pid step takes
// effect before the greeting.
Script script(std::initializer_list<Script> parts) {
    Script steps;
    for (const auto& part : parts) steps.insert(steps.end(), part.begin(), part.end());
    return steps;
}

// Builds a send step that answers the request for `method` with the raw JSON `result`;
// answer("tools/list", "{\"tools\":[]}") yields a line whose id is the placeholder for that
// request's id, ended by the newline the client cuts lines on.
std::string answer(const std::string& method, const std::string& result) {
    return R"(send {"jsonrpc":"2.0","id":<id:)" + method + ">,\"result\":" + result + "}\n";
}

// Limits short enough that a failing test ends in seconds, long enough for a loaded machine.
MCPClientActor::Limits testLimits() {
    // Fields not set here, such as the reply limit, keep their Limits defaults.
    MCPClientActor::Limits limits;
    limits.initialize = 20s;
    limits.listTools = 20s;
    limits.sampling = 20s;
    // A short grace keeps each disconnect quick, including the one that must kill a server
    // ignoring termination.
    limits.stopGrace = 300ms;
    return limits;
}

// Returns the file's lines without their newlines; a file that does not exist yet gives an empty
// vector, which lets callers poll a log before the server has created it.
std::vector<std::string> linesOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Waits, with a bound, until `condition` holds.
bool eventually(const std::function<bool()>& condition) {
    // Polls every 5 ms for at most 20 s and returns false rather than failing, so the caller
    // decides between EXPECT and ASSERT.
    const auto giveUp = std::chrono::steady_clock::now() + 20s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Runs `call` and returns the MCPError it throws; other exceptions pass through. If nothing is
// thrown the test is marked failed and invalidResponse is returned so the caller still has a value
// to compare.
template <class Call>
MCPError mcpErrorOf(Call call) {
    try {
        call();
    } catch (const MCPError& error) {
        return error;
    }
    ADD_FAILURE() << "no MCPError";
    return MCPError::invalidResponse();
}

// Same pattern for std::system_error, giving back its code's value, or 0 after marking the test
// failed when nothing was thrown.
template <class Call>
int systemErrorOf(Call call) {
    try {
        call();
    } catch (const std::system_error& error) {
        return error.code().value();
    }
    ADD_FAILURE() << "no system error";
    return 0;
}

// Request ids come from one counter on the actor, so a second connection continues the numbering
// instead of starting again at 0.
TEST(MCPClientActorTest, GreetsTheServerAndCountsRequestsAcrossConnections) {
    TempDir dir;
    // Both servers below log to this one file, so it shows every line the client wrote, in order.
    const auto log = dir / "received";
    // The tools request shows that the server has read all that came before it.
    const Script listing = {"expect tools/list", answer("tools/list", R"({"tools":[]})")};
    // A new actor has handed out no ids yet.
    MCPClientActor actor(testLimits());
    EXPECT_EQ(actor.nextRequestId(), 0);

    // The log step comes first so even the initialize request is recorded.
    const auto capabilities = actor.performConnect(fakeServer, script({{"log " + log.string()}, greeting(), listing}));
    // The greeting declared tools with listChanged true, which is what the parsed capabilities
    // must hold.
    EXPECT_EQ(capabilities, (MCPServerCapabilities{MCPServerCapabilities::ToolCapabilities{true}}));
    EXPECT_TRUE(actor.isConnected());
    // Its answer arrives only after the server has read the notification, so the log is complete
    // for this connection.
    actor.performListTools();

    // A result that says nothing about capabilities keeps those of the last connection.
    const auto again = actor.performConnect(
        fakeServer, script({{"log " + log.string(), "expect initialize",
                             R"(send {"jsonrpc":"2.0","id":<id:initialize>,"result":{}})" "\n",
                             "expect notifications/initialized"},
                            listing}));
    // The second server's greeting result is empty, yet the capabilities match the first
    // connection's.
    EXPECT_EQ(again, capabilities);
    actor.performListTools();
    // Disconnecting clears the connected state but, as the last check shows, not the id counter.
    actor.performDisconnect();
    EXPECT_FALSE(actor.isConnected());

    // A notification carries no id, so it takes no number: four requests use ids 0 to 3 across six
    // logged lines.
    const std::string initialized = R"({"jsonrpc":"2.0","method":"notifications/initialized","params":{}})";
    // Each connect sends initialize and the notification before tools/list, and the second
    // initialize takes id 2, continuing after the first connection's tools/list.
    const std::vector<std::string> expected = {
        MCPClientProtocol::requestLine(0, "initialize", MCPClientProtocol::initializeParams), initialized,
        MCPClientProtocol::requestLine(1, "tools/list", "{}"),
        MCPClientProtocol::requestLine(2, "initialize", MCPClientProtocol::initializeParams), initialized,
        MCPClientProtocol::requestLine(3, "tools/list", "{}")};
    EXPECT_EQ(linesOf(log), expected);
    // Four requests were sent, so the next id is 4.
    EXPECT_EQ(actor.nextRequestId(), 4);
}

// An error answer to initialize fails the connect but leaves the server process running and still
// reachable for requests.
TEST(MCPClientActorTest, ARefusedGreetingLeavesTheServerRunningUnconnected) {
    MCPClientActor actor(testLimits());
    const auto error = mcpErrorOf([&] {
        // No initialized notification is expected, since the client sends it only after a
        // successful greeting; the next expected request is sampling.
        actor.performConnect(fakeServer, {"expect initialize",
                                          R"(send {"jsonrpc":"2.0","id":<id:initialize>,"error":{"code":-32602,"message":"unsupported version"}})"
                                          "\n",
                                          "expect sampling/createMessage", answer("sampling/createMessage", R"("still here")")});
    });
    // The error message is taken from the server's error object.
    EXPECT_EQ(error, MCPError::serverError("unsupported version"));
    EXPECT_FALSE(actor.isConnected());
    // A sampling request still reaches the server and its plain string result is returned as it
    // stands, though isConnected is false.
    EXPECT_EQ(actor.performSendMessage({{"user", "hello"}}), "still here");
}

// The client must cut the stream into lines whatever chunks it arrives in and drop lines that
// answer no waiting request.
TEST(MCPClientActorTest, CutsLinesHoweverTheyArriveAndSkipsWhatAnswersNoOne) {
    MCPClientActor actor(testLimits());
    // The script sends nothing until both requests have arrived, then writes in one go: empty
    // lines, a notification, bytes that are not valid UTF-8, text that is not JSON, a nested
    // result, a string id, an unknown id 999 and the first half of the real answer; the rest
    // follows after 50 ms with CRLF endings.
    actor.performConnect(
        fakeServer,
        script({greeting(),
                {"expect sampling/createMessage", "expect tools/list",
                 std::string("send \n\n") +
                     R"({"jsonrpc":"2.0","method":"notifications/message","params":{"level":"info"}})" "\n"
                     "\xff\xfe\n"
                     "not json\n" +
                     // Nested past any bound: refused while parsing, never built or walked.
                     R"({"jsonrpc":"2.0","id":<id:sampling/createMessage>,"result":)" + std::string(40000, '[') +
                     std::string(40000, ']') + "}\n" +
                     R"({"jsonrpc":"2.0","id":"<id:sampling/createMessage>","result":"a text id"})" "\n"
                     R"({"jsonrpc":"2.0","id":999,"result":"nobody waits"})" "\n"
                     R"({"jsonrpc":"2.0","id":<id:sampling/createMessage>,"resu)",
                 "pause 50",
                 R"(send lt":{"content":["split ","answer"]}})" "\r\n"
                 R"({"jsonrpc":"2.0","id":<id:tools/list>,"result":{"tools":[{"name":"only"}]}})" "\r\n"}}));

    // Both calls must be in flight at once because the server expects both requests before writing
    // anything.
    auto message = std::async(std::launch::async, [&] { return actor.performSendMessage({{"user", "hi"}}); });
    auto tools = std::async(std::launch::async, [&] { return actor.performListTools(); });
    // A content array of strings is joined in order: "split " and "answer" give "split answer".
    EXPECT_EQ(message.get(), "split answer");
    EXPECT_EQ(namesOf(tools.get()), std::vector<std::string>{"only"});
}

// A request from the server that reuses a waiting call's id must get an error reply, not complete
// the call.
TEST(MCPClientActorTest, ARequestOfTheServerIsRefusedAndNeverTakenForAnAnswer) {
    MCPClientActor actor(testLimits());
    // The server asks something under the identifier of the waiting request, then answers
    // that request with the client's reply to its own.
    actor.performConnect(fakeServer,
                         script({greeting(),
                                 {"expect sampling/createMessage",
                                  R"(send {"jsonrpc":"2.0","id":<id:sampling/createMessage>,"method":"roots/list"})" "\n",
                                  "expect -", answer("sampling/createMessage", "<line:->")}}));
    // The id is read before the call so the expected reply can name it.
    const auto id = actor.nextRequestId();
    // The server echoes back the line it read, the client's reply to roots/list, as the sampling
    // result; that reply carries error -32601 under the same id, and the call returns it as text.
    EXPECT_EQ(actor.performSendMessage({{"user", "hi"}}),
              R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
                  R"(,"error":{"code":-32601,"message":"Method not found"}})");
}

// One sampling request per call, its result returned either as plain text or as joined content.
TEST(MCPClientActorTest, SamplingIsSentAsOneRequestAndAnsweredAsTextOrContent) {
    MCPClientActor actor(testLimits());
    actor.performConnect(fakeServer,
                         script({greeting(),
                                 {"expect sampling/createMessage",
                                  answer("sampling/createMessage", "<line:sampling/createMessage>"),
                                  "expect sampling/createMessage",
                                  answer("sampling/createMessage",
                                         R"({"role":"assistant","content":["日本語の","答え"],"model":"m"})")}}));
    // A newline, quotes, a backslash and a control byte test that the line written matches what
    // requestLine and samplingParams produce for the same conversation.
    const std::vector<MCPMessage> conversation = {{"user", "a\nb \"q\" \\"}, {"assistant", std::string("\x07", 1)}};
    const auto id = actor.nextRequestId();
    // The first answer echoes the request line, so the result is the exact line the client wrote.
    EXPECT_EQ(actor.performSendMessage(conversation),
              MCPClientProtocol::requestLine(id, "sampling/createMessage", MCPClientProtocol::samplingParams(conversation)));
    // The content strings are joined as they are, non-ASCII text unchanged.
    EXPECT_EQ(actor.performSendMessage({{"user", "next"}}), "日本語の答え");
}

// A call that exceeds its limit fails alone; the connection remains, and an answer arriving after
// the limit is ignored.
TEST(MCPClientActorTest, ASilentServerIsGivenUpAndItsLateAnswerDropped) {
    auto limits = testLimits();
    // The server sends nothing until tools/list arrives, which happens only after this 200 ms
    // limit has passed.
    limits.sampling = 200ms;
    MCPClientActor actor(limits);
    // The late sampling answer is shaped like a tools result, so getting "right" below shows that
    // answers are matched by id and the stale one is dropped.
    actor.performConnect(fakeServer,
                         script({greeting(),
                                 {"expect sampling/createMessage", "expect tools/list",
                                  answer("sampling/createMessage", R"({"tools":[{"name":"late"}]})"),
                                  answer("tools/list", R"({"tools":[{"name":"right"}]})")}}));
    // The caller is released by the sampling limit alone.
    const auto error = mcpErrorOf([&] { actor.performSendMessage({{"user", "hi"}}); });
    EXPECT_EQ(error.kind(), MCPError::Kind::timedOut);
    // The message names the method and the limit in milliseconds.
    EXPECT_STREQ(error.what(), "the MCP server did not answer \"sampling/createMessage\" within 200 ms");
    EXPECT_EQ(namesOf(actor.performListTools()), std::vector<std::string>{"right"});

    auto greetingLimits = testLimits();
    greetingLimits.initialize = 200ms;
    MCPClientActor silent(greetingLimits);
    // An empty script never answers initialize, so the connect hits the initialize limit and
    // leaves the actor unconnected.
    EXPECT_EQ(mcpErrorOf([&] { silent.performConnect(fakeServer, {}); }).kind(), MCPError::Kind::timedOut);
    EXPECT_FALSE(silent.isConnected());
}

// When the server's output ends, whether it exits or just closes output, the waiting call fails
// with connectionEnded well before its limit.
TEST(MCPClientActorTest, AServerWhoseOutputEndsFailsItsCallersAtOnce) {
    TempDir dir;
    const auto pidFile = dir / "pid";
    const struct {
        const char* step;
        std::function<void()> expectServer;
    } cases[] = {
        // Exited: reaped at once, not left a zombie until the next connect.
        {"exit 3",
         [&] {
             // The pid step writes the server's process id to this file.
             const pid_t server = std::stoi(linesOf(pidFile).at(0));
             // A zombie keeps its /proc entry, so the entry disappearing shows that the server was
             // reaped.
             EXPECT_TRUE(eventually([&] { return !std::filesystem::exists("/proc/" + std::to_string(server)); }));
         }},
        // Still running, but it can no longer answer.
        {"close-output", [] {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        auto limits = testLimits();
        limits.sampling = 600s;  // only the end of the output can release the caller in time
        limits.listTools = 600s;
        MCPClientActor actor(limits);
        // The pid step is harmless in the close-output case and keeps both cases on one script.
        actor.performConnect(fakeServer, script({{"pid " + pidFile.string()}, greeting(),
                                                 {"expect sampling/createMessage", c.step}}));
        auto message = std::async(std::launch::async, [&] { return actor.performSendMessage({{"user", "hi"}}); });
        // With limits of 600 s, readiness within 20 s can only come from the end of the output.
        ASSERT_EQ(message.wait_for(20s), std::future_status::ready);
        const auto error = mcpErrorOf([&] { message.get(); });
        // Whichever comes first: the end of the output, or the exit.
        EXPECT_EQ(error.kind(), MCPError::Kind::connectionEnded) << error.what();
        // Polled because the connected state may be cleared just after the caller is released.
        EXPECT_TRUE(eventually([&] { return !actor.isConnected(); }));
        // The next call is told at once, without a write to a server that cannot answer.
        EXPECT_EQ(mcpErrorOf([&] { actor.performListTools(); }).kind(), MCPError::Kind::connectionEnded);
        // The exit case also checks the reaping; close-output checks nothing more.
        c.expectServer();
    }
}

// A server that exits while a process it started still holds its output open is noticed
// by its exit: the caller is told, the server reaped and the rest of its group ended.
TEST(MCPClientActorTest, AServerThatExitsIsReapedAtOnceWhateverHoldsItsOutput) {
    TempDir dir;
    auto limits = testLimits();
    limits.sampling = 600s;
    MCPClientActor actor(limits);
    // The grandchild step makes the server start a process of its own and record its id; the
    // grandchild keeps the server's output open after the server exits.
    actor.performConnect(fakeServer, script({{"pid " + (dir / "pid").string(),
                                              "grandchild " + (dir / "grandchild").string()},
                                             greeting(),
                                             {"expect sampling/createMessage", "exit 7"}}));
    const pid_t server = std::stoi(linesOf(dir / "pid").at(0));
    const pid_t grandchild = std::stoi(linesOf(dir / "grandchild").at(0));
    auto message = std::async(std::launch::async, [&] { return actor.performSendMessage({{"user", "hi"}}); });
    ASSERT_EQ(message.wait_for(20s), std::future_status::ready);
    // The error reports the server's exit status, since the output does not end while the
    // grandchild holds it.
    EXPECT_EQ(mcpErrorOf([&] { message.get(); }), MCPError::connectionEnded("the MCP server exited with status 7"));
    EXPECT_FALSE(actor.isConnected());
    EXPECT_TRUE(eventually([&] { return !std::filesystem::exists("/proc/" + std::to_string(server)); }));
    // errno is cleared so that ECHILD can only have come from this waitpid: the pid is no longer a
    // child of this process.
    errno = 0;
    EXPECT_EQ(::waitpid(server, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    // The rest of the server's group is ended too, not just the server.
    EXPECT_TRUE(processEnds(grandchild));
}

// A call waiting on a connection fails with notConnected when that connection is taken away,
// whether by disconnect or by connecting anew.
TEST(MCPClientActorTest, ADisconnectReleasesWaitingCallers) {
    TempDir dir;
    const auto log = dir / "received";
    const struct {
        const char* name;
        std::function<void(MCPClientActor&)> takeAway;
    } cases[] = {
        {"disconnect", [](MCPClientActor& actor) { actor.performDisconnect(); }},
        {"connect", [](MCPClientActor& actor) { actor.performConnect(fakeServer, greeting()); }},
    };
    MCPClientActor actor(testLimits());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the log makes the count of three lines below belong to this round alone.
        std::filesystem::remove(log);
        actor.performConnect(fakeServer, script({{"log " + log.string()}, greeting()}));
        auto message = std::async(std::launch::async, [&] { return actor.performSendMessage({{"user", "hi"}}); });
        // Initialize, the notification and the sampling request: once the server has read all
        // three, the call is surely waiting for an answer.
        ASSERT_TRUE(eventually([&] { return linesOf(log).size() == 3; }));
        c.takeAway(actor);
        ASSERT_EQ(message.wait_for(20s), std::future_status::ready);
        // notConnected, not connectionEnded: the client ended the connection, the server did not.
        EXPECT_EQ(mcpErrorOf([&] { message.get(); }), MCPError::notConnected());
    }
    EXPECT_TRUE(actor.isConnected());  // the connect of the last case
    actor.performDisconnect();
    EXPECT_FALSE(actor.isConnected());
    // Without a connection, calls fail at once with notConnected, even with an empty conversation.
    EXPECT_EQ(mcpErrorOf([&] { actor.performSendMessage({}); }), MCPError::notConnected());
    EXPECT_EQ(mcpErrorOf([&] { actor.performListTools(); }), MCPError::notConnected());
}

// A server that ignores termination is killed along with its children, and disconnect reaps it
// before returning.
TEST(MCPClientActorTest, AServerIgnoringTerminationIsKilledWithItsChildrenAndReaped) {
    TempDir dir;
    MCPClientActor actor(testLimits());
    // ignore-term makes the server ignore the termination signal, so only a stronger kill after
    // stopGrace ends it.
    actor.performConnect(fakeServer, script({{"ignore-term", "pid " + (dir / "pid").string(),
                                              "grandchild " + (dir / "grandchild").string()},
                                             greeting()}));
    const pid_t server = std::stoi(linesOf(dir / "pid").at(0));
    const pid_t grandchild = std::stoi(linesOf(dir / "grandchild").at(0));
    // Returns only once the server has been reaped, which the checks below test without waiting.
    actor.performDisconnect();
    // Reaped by the disconnect: no zombie is left, and the pid names no child of ours.
    errno = 0;
    EXPECT_EQ(::waitpid(server, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    // No /proc entry straight after the disconnect: neither running nor a zombie.
    EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(server)));
    EXPECT_TRUE(processEnds(grandchild));
}

// Each call ends at once when its caller gives up, whichever answer it waits for; the
// connection serves on, and a stop before a connect starts no server.
TEST(MCPClientActorTest, AStoppedCallEndsAtOnce) {
    TempDir dir;
    const auto log = dir / "received";
    auto limits = testLimits();
    limits.initialize = 600s;
    limits.sampling = 600s;
    limits.listTools = 600s;
    const Script tools = {"expect tools/list", answer("tools/list", R"({"tools":[]})")};
    using Call = std::function<void(MCPClientActor&, const Script&, std::stop_token)>;
    // Connects without a stop token, for the cases where only the later call is stopped.
    const Call connected = [](MCPClientActor& actor, const Script& steps, std::stop_token) {
        actor.performConnect(fakeServer, steps);
    };
    const struct {
        const char* name;
        Script steps;
        Call connect;
        Call call;
        std::size_t linesRead;  // by the server, once the call's request is there
    } cases[] = {
        // The server reads the greeting and never answers it.
        {"greeting", {"log " + log.string()},
         [](MCPClientActor&, const Script&, std::stop_token) {},
         [](MCPClientActor& actor, const Script& steps, std::stop_token stop) {
             actor.performConnect(fakeServer, steps, std::move(stop));
         },
         1},
        {"sampling", script({{"log " + log.string()}, greeting(), tools}), connected,
         [](MCPClientActor& actor, const Script&, std::stop_token stop) {
             actor.performSendMessage({{"user", "hi"}}, std::move(stop));
         },
         3},
        // The first request for the tools goes unanswered, the second is answered.
        {"tools", script({{"log " + log.string()}, greeting(), {"expect tools/list"}, tools}), connected,
         [](MCPClientActor& actor, const Script&, std::stop_token stop) { actor.performListTools(std::move(stop)); },
         3},
    };
    // linesRead is 1 for the greeting (only initialize is read) and 3 for the others: initialize,
    // the notification, then the sampling request or the unanswered tools/list.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(log);
        MCPClientActor actor(limits);
        // An empty stop token never asks to stop, so this setup connect runs to completion.
        c.connect(actor, c.steps, {});
        std::stop_source stop;
        auto call = std::async(std::launch::async, [&] { c.call(actor, c.steps, stop.get_token()); });
        // Stopping only once the server has read the request ensures the call is really waiting
        // for an answer, not still sending.
        ASSERT_TRUE(eventually([&] { return linesOf(log).size() == c.linesRead; }));
        stop.request_stop();
        ASSERT_EQ(call.wait_for(20s), std::future_status::ready);
        // Each limit is 600 s, so a result within 20 s can only come from the stop.
        EXPECT_EQ(mcpErrorOf([&] { call.get(); }), MCPError::cancelled());
        // A stopped greeting leaves no connection; in the other cases the connection serves on and
        // the script's tools step answers the next tools/list.
        if (std::string(c.name) != "greeting") {
            EXPECT_TRUE(actor.isConnected());
            EXPECT_TRUE(actor.performListTools().empty());
        }
    }

    // A token that has already been stopped makes connect fail before anything starts.
    std::stop_source early;
    early.request_stop();
    MCPClientActor actor(limits);
    EXPECT_EQ(mcpErrorOf([&] { actor.performConnect(fakeServer, {"pid " + (dir / "pid").string()}, early.get_token()); }),
              MCPError::cancelled());
    // No pid file: the server process was never started.
    EXPECT_FALSE(std::filesystem::exists(dir / "pid"));
}

// A server that asks many things and reads none of the answers: the answer that cannot be
// written whole ends the connection instead of leaving half a line for the next one.
TEST(MCPClientActorTest, AnAnswerToTheServerThatCannotBeWrittenWholeEndsTheConnection) {
    // Far more answers than a pipe holds, asked in steps that an argument can hold.
    Script asking = {"expect sampling/createMessage"};
    // 8 steps of 500 give 4000 roots/list requests, each needing a reply, with ids 0 to 3999.
    for (int step = 0; step < 8; ++step) {
        std::string requests = "send ";
        for (int id = step * 500; id < (step + 1) * 500; ++id)
            requests += R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"roots/list"})" "\n";
        asking.push_back(requests);
    }
    // The server then stays idle for ten minutes and reads nothing, so replies build up until one
    // cannot be written within the reply limit.
    asking.push_back("pause 600000");
    auto limits = testLimits();
    limits.sampling = 600s;
    // The reply limit bounds how long writing one answer to the server may take.
    limits.reply = 300ms;
    MCPClientActor actor(limits);
    actor.performConnect(fakeServer, script({greeting(), asking}));
    auto message = std::async(std::launch::async, [&] { return actor.performSendMessage({{"user", "hi"}}); });
    ASSERT_EQ(message.wait_for(20s), std::future_status::ready);
    // The error blames the server's unread input, not a timeout of the sampling call.
    const auto stopped = MCPError::connectionEnded("the MCP server stopped reading its input");
    EXPECT_EQ(mcpErrorOf([&] { message.get(); }), stopped);
    EXPECT_FALSE(actor.isConnected());
    // Later calls get the same error that ended the connection.
    EXPECT_EQ(mcpErrorOf([&] { actor.performListTools(); }), stopped);
}

// While a long line waits for a server that reads nothing, another call waits for its turn
// no longer than its own limit, and the connection stays.
TEST(MCPClientActorTest, ACallWaitingBehindAStuckLineEndsAtItsOwnLimit) {
    TempDir dir;
    auto limits = testLimits();
    limits.sampling = 600s;
    // Only tools/list has a short limit; the stuck sampling call has 600 s.
    limits.listTools = 300ms;
    MCPClientActor actor(limits);
    // input-arrives creates the file once input reaches the server, after which the script pauses
    // and reads no more.
    actor.performConnect(fakeServer,
                         script({greeting(), {"input-arrives " + (dir / "arrived").string(), "pause 600000"}}));
    // Far more than a pipe holds: its writer keeps the turn until the server reads.
    auto stuck = std::async(std::launch::async,
                            [&] { return actor.performSendMessage({{"user", std::string(4 << 20, 'x')}}); });
    // Waiting for the file ensures the big write has started and holds the turn to write before
    // tools/list is called.
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(dir / "arrived"); }));
    // This call must wait for the stuck writer before it can send its own request.
    auto tools = std::async(std::launch::async, [&] { return actor.performListTools(); });
    ASSERT_EQ(tools.wait_for(20s), std::future_status::ready);
    // It fails with its own 300 ms limit while the stuck write goes on.
    EXPECT_EQ(mcpErrorOf([&] { tools.get(); }), MCPError::timedOut("tools/list", 300ms));
    EXPECT_TRUE(actor.isConnected());
    // A disconnect releases the stuck writer too.
    actor.performDisconnect();
    ASSERT_EQ(stuck.wait_for(20s), std::future_status::ready);
    // The released writer sees notConnected, like any call waiting when disconnect happens.
    EXPECT_EQ(mcpErrorOf([&] { stuck.get(); }), MCPError::notConnected());
}

TEST(MCPClientActorTest, ALineWithoutEndEndsTheConnection) {
    MCPClientActor actor(testLimits());
    // flood writes 20 MiB (20971520 bytes) with no line break, past the client's 16 MiB line
    // limit.
    actor.performConnect(fakeServer, script({greeting(), {"expect sampling/createMessage", "flood 20971520"}}));
    // The over-long line ends the connection instead of being kept as a growing buffer.
    EXPECT_EQ(mcpErrorOf([&] { actor.performSendMessage({{"user", "hi"}}); }),
              MCPError::connectionEnded("the MCP server wrote more than 16 MiB without a line break"));
}

// A failed start surfaces as std::system_error with the errno of the failure and leaves the actor
// unconnected.
TEST(MCPClientActorTest, AServerThatCannotStartLeavesTheClientIdle) {
    TempDir dir;
    const struct {
        std::string command;
        int error;
    } cases[] = {
        {(dir / "missing").string(), ENOENT},
        {dir.path().string(), EACCES},
        {"", ENOENT},
        {"sh", ENOENT},  // a name is a path in the current folder, never searched for
    };
    // One actor serves all cases, so each failure must leave it ready to try again.
    MCPClientActor actor(testLimits());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // A system_error, not an MCPError: the failure occurs before any message is exchanged.
        EXPECT_EQ(systemErrorOf([&] { actor.performConnect(c.command, {}); }), c.error);
        EXPECT_FALSE(actor.isConnected());
        EXPECT_EQ(mcpErrorOf([&] { actor.performSendMessage({}); }), MCPError::notConnected());
    }

    // A relative path is taken from the current folder.
    const auto relative = std::filesystem::relative(fakeServer);
    ASSERT_TRUE(relative.is_relative());
    actor.performConnect(relative.string(), greeting());
    EXPECT_TRUE(actor.isConnected());
}

TEST(MCPClientTest, TheLiveValueHoldsOneConnectionForEveryone) {
    // Two copies of the live value share one connection, so a connect through one is seen through
    // the other.
    const auto settings = MCPClient::liveValue();
    const auto assistant = MCPClient::liveValue();
    EXPECT_FALSE(assistant.isConnected());
    // The last argument is an empty stop token that never stops the call.
    settings.connect(fakeServer, script({greeting(), {"expect tools/list", answer("tools/list", R"({"tools":[]})")}}),
                     {});
    EXPECT_TRUE(assistant.isConnected());
    EXPECT_TRUE(assistant.listTools({}).empty());
    assistant.disconnect();
    // A disconnect through either copy ends the shared connection.
    EXPECT_FALSE(settings.isConnected());
}

TEST(MCPClientTest, TheTestValueAnswersWithoutAServer) {
    // The test value answers with fixed results and starts no process, so the path "/nowhere" need
    // not exist.
    const auto client = MCPClient::testValue();
    // It reports default capabilities and, below, a fixed sampling answer, an empty tool list and
    // no connection.
    EXPECT_EQ(client.connect("/nowhere", {}, {}), MCPServerCapabilities());
    EXPECT_EQ(client.sendMessage({{"user", "hi"}}, {}), "Test response");
    EXPECT_TRUE(client.listTools({}).empty());
    EXPECT_NO_THROW(client.disconnect());
    EXPECT_FALSE(client.isConnected());
}

}  // namespace
}  // namespace tavlen
