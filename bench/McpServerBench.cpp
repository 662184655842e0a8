// The MCP server mode: the time from starting `tavlen --mcp` to its answer to
// "tools/list" and the resident memory then, and the rate of sequential "tools/call"
// round trips over standard input and output, over the socket directly, and through a
// forwarding `tavlen --mcp`. This program stands in for the running application: it runs
// the socket server itself.
//
// The start and the reading of a note are measured beside a minimal MCP server in C built
// with this program (bench/apps/MinimalMcpServer.c); goals: the start at most 2x its time,
// at most 8 MiB resident, and at least 0.7x its note reads per second. Both are measured in
// pairs, a start or a block of reads of each program in turn, and compared by their
// medians: a start takes a few milliseconds, and a change in the machine's load between
// two runs of fifty starts in a row moved that ratio by a fifth from run to run.
//
// Runs the built tavlen beside this program (or $TAVLEN_EXECUTABLE) in a temporary home.
#include "BenchRatios.h"
#include "ResidentMemory.h"
#include "base/ChildProcess.h"
#include "base/Uuid.h"
#include "mcp/transport/MCPSocketPath.h"
#include "mcp/transport/MCPSocketServerThread.h"
#include "model/TavlenTask.h"

#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tavlen;

constexpr int roundTrips = 1000;
const std::string callRequest =
    R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"get_tasks","arguments":{"status":"all"}}})"
    "\n";
const std::string listRequest = R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})"
                                "\n";
const std::string readNoteRequest =
    R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"read_obsidian_note","arguments":{"note_name":"Note 7"}}})"
    "\n";

// Found once: a start is timed from its spawn, not from this program's search.
const std::filesystem::path& tavlenExecutable() {
    static const std::filesystem::path executable = [] {
        if (const char* path = std::getenv("TAVLEN_EXECUTABLE"); path && *path) return std::filesystem::path(path);
        return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "tavlen";
    }();
    return executable;
}

// Every start's time to the answer to "tools/list", and the largest resident memory seen
// right after it, by program.
struct Starts {
    std::vector<double> seconds;
    double residentMiB = 0;
};
Starts tavlenStarts;
Starts minimalStarts;

// A temporary XDG home with a task file of 20 tasks and a vault of 30 notes of a few KB,
// for this process and its children.
class BenchHome {
public:
    BenchHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavlen-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        root_ = pattern;
        std::filesystem::create_directories(root_ / "data");
        ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        Json tasks = Json::array();
        for (int index = 0; index < 20; ++index) {
            TavlenTask task;
            task.id = Uuid::random();
            task.title = "Task " + std::to_string(index);
            task.status = TaskStatus::inProgress;
            task.progress = 0.25;
            task.notes = "Notes of the task, long enough to be cut: " + std::string(120, 'n');
            tasks.push_back(task.toJson());
        }
        std::ofstream(root_ / "data" / "tasks.json") << tasks.dump();
        std::filesystem::create_directories(vault());
        for (int index = 0; index < 30; ++index) {
            std::ofstream note(vault() / ("Note " + std::to_string(index) + ".md"));
            note << "# Note " << index << "\n\n";
            for (int line = 0; line < 40; ++line) {
                note << "- 週次レビューの項目 " << line << ": a line of the note, with a [[link]] and some text\n";
            }
        }
    }
    ~BenchHome() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    std::filesystem::path vault() const { return root_ / "vault"; }

private:
    std::filesystem::path root_;
};

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto written = ::write(fd, bytes.data(), bytes.size());
        if (written <= 0) throw std::runtime_error("write failed");
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Reads up to and including the next "\n"; the answers are read whole, one at a time.
void readAnswer(int fd, std::string& pending) {
    for (;;) {
        if (const auto newline = pending.find('\n'); newline != std::string::npos) {
            pending.erase(0, newline + 1);
            return;
        }
        char buffer[65536];
        const auto count = ::read(fd, buffer, sizeof buffer);
        if (count <= 0) throw std::runtime_error("the server closed the stream");
        pending.append(buffer, static_cast<std::size_t>(count));
    }
}

std::unique_ptr<ChildProcess> startServer(std::vector<std::string> arguments = {"--mcp"}) {
    ProcessOptions options;
    options.executable = tavlenExecutable();
    options.arguments = std::move(arguments);
    options.discardStandardError = true;
    return ChildProcess::start(options);
}

std::unique_ptr<ChildProcess> startServerOnVault(const BenchHome& home) {
    return startServer({"--mcp", "--vault-path", home.vault().string()});
}

std::unique_ptr<ChildProcess> startMinimalServer(const BenchHome& home) {
    ProcessOptions options;
    options.executable = MINIMAL_MCP_SERVER;
    options.arguments = {home.vault().string()};
    return ChildProcess::start(options);
}

int connectTo(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    for (int attempt = 0; attempt < 500; ++attempt) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
        ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    throw std::runtime_error("no socket server");
}

// One start to the answer to "tools/list", timed, and the resident memory right after it.
template <typename Start>
void measureStart(const BenchHome& home, Start start, Starts& starts) {
    const auto begin = std::chrono::steady_clock::now();
    auto server = start(home);
    writeAll(server->stdinFd(), listRequest);
    std::string pending;
    readAnswer(server->stdoutFd(), pending);
    starts.seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    starts.residentMiB = std::max(starts.residentMiB, bench::residentMiB(server->pid()));
    server->closeStdin();
    server->wait();
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Runs a step of tavlen's and one of the minimal server's, which goes first taking turns
// from one call to the next.
template <typename TavlenStep, typename MinimalStep>
void inTurns(bool& tavlenFirst, TavlenStep tavlenStep, MinimalStep minimalStep) {
    if (tavlenFirst) tavlenStep();
    minimalStep();
    if (!tavlenFirst) tavlenStep();
    tavlenFirst = !tavlenFirst;
}

// A start of tavlen and one of the minimal server in each iteration; the time of an
// iteration is the pair's.
void BM_StartsInPairs(benchmark::State& state) {
    BenchHome home;
    bool tavlenFirst = true;
    for (auto _ : state) {
        const auto tavlenBefore = tavlenStarts.seconds.size();
        const auto minimalBefore = minimalStarts.seconds.size();
        inTurns(
            tavlenFirst, [&] { measureStart(home, startServerOnVault, tavlenStarts); },
            [&] { measureStart(home, startMinimalServer, minimalStarts); });
        state.SetIterationTime(tavlenStarts.seconds[tavlenBefore] + minimalStarts.seconds[minimalBefore]);
    }
    state.counters["tavlen_ms"] = median(tavlenStarts.seconds) * 1000;
    state.counters["minimal_ms"] = median(minimalStarts.seconds) * 1000;
}
BENCHMARK(BM_StartsInPairs)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

// One server over pipes, a thousand requests one after another.
template <typename Start>
void measureCalls(benchmark::State& state, Start start, const std::string& request) {
    BenchHome home;
    auto server = start(home);
    std::string pending;
    for (auto _ : state) {
        writeAll(server->stdinFd(), request);
        readAnswer(server->stdoutFd(), pending);
    }
    state.counters["calls"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    server->closeStdin();
    server->wait();
}

// Reads of one note of the vault by a tavlen server and by the minimal server. Each
// iteration starts one of each and times a block of reads on each after a first read, the
// first of the two taking turns; the rate compares the medians of the blocks. A server
// that the scheduler placed well or badly beside this program keeps that place for its
// life, which made a thousand reads on one server differ by half from run to run: the
// blocks are spread over many servers instead.
constexpr int readsPerBlock = 20;
std::vector<double> tavlenReadBlocks;
std::vector<double> minimalReadBlocks;

double readBlock(ChildProcess& server) {
    std::string pending;
    writeAll(server.stdinFd(), readNoteRequest);
    readAnswer(server.stdoutFd(), pending);
    const auto begin = std::chrono::steady_clock::now();
    for (int read = 0; read < readsPerBlock; ++read) {
        writeAll(server.stdinFd(), readNoteRequest);
        readAnswer(server.stdoutFd(), pending);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    server.closeStdin();
    server.wait();
    return seconds;
}

void BM_NoteReadsInPairs(benchmark::State& state) {
    BenchHome home;
    bool tavlenFirst = true;
    for (auto _ : state) {
        double tavlenSeconds = 0;
        double minimalSeconds = 0;
        inTurns(
            tavlenFirst, [&] { tavlenSeconds = readBlock(*startServerOnVault(home)); },
            [&] { minimalSeconds = readBlock(*startMinimalServer(home)); });
        tavlenReadBlocks.push_back(tavlenSeconds);
        minimalReadBlocks.push_back(minimalSeconds);
        state.SetIterationTime(tavlenSeconds + minimalSeconds);
    }
    state.counters["tavlen_calls"] = readsPerBlock / median(tavlenReadBlocks);
    state.counters["minimal_calls"] = readsPerBlock / median(minimalReadBlocks);
}
BENCHMARK(BM_NoteReadsInPairs)->UseManualTime()->Iterations(roundTrips / readsPerBlock)->Unit(benchmark::kMillisecond);

// Calls of a task tool.
void BM_ToolCallsOverStandardIO(benchmark::State& state) {
    measureCalls(
        state, [](const BenchHome&) { return startServer(); }, callRequest);
}
BENCHMARK(BM_ToolCallsOverStandardIO)->Iterations(roundTrips)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The socket server in this process, one connection, a thousand calls.
void BM_ToolCallsOverTheSocket(benchmark::State& state) {
    BenchHome home;
    MCPSocketServerThread socketServer(mcpSocketPath());
    socketServer.start();
    const int fd = connectTo(socketServer.socketPath());
    std::string pending;
    for (auto _ : state) {
        writeAll(fd, callRequest);
        readAnswer(fd, pending);
    }
    state.counters["calls"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    ::close(fd);
}
BENCHMARK(BM_ToolCallsOverTheSocket)->Iterations(roundTrips)->UseRealTime()->Unit(benchmark::kMicrosecond);

// As a client sees the application: through a forwarding `tavlen --mcp`.
void BM_ToolCallsThroughTheForwarder(benchmark::State& state) {
    BenchHome home;
    MCPSocketServerThread socketServer(mcpSocketPath());
    socketServer.start();
    ::close(connectTo(socketServer.socketPath()));
    auto forwarder = startServer();
    std::string pending;
    for (auto _ : state) {
        writeAll(forwarder->stdinFd(), callRequest);
        readAnswer(forwarder->stdoutFd(), pending);
    }
    state.counters["calls"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    forwarder->closeStdin();
    forwarder->wait();
}
BENCHMARK(BM_ToolCallsThroughTheForwarder)->Iterations(roundTrips)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    const int status = bench::runWithRatios(argc, argv, {});
    if (!tavlenStarts.seconds.empty() && !minimalStarts.seconds.empty()) {
        const double ratio = median(tavlenStarts.seconds) / median(minimalStarts.seconds);
        const auto sum = [](const std::vector<double>& values) { return std::accumulate(values.begin(), values.end(), 0.0); };
        std::printf("ratio start to tools/list, medians of %zu starts of each in pairs: x%.2f (goal x2.00: %s; "
                    "means x%.2f)\n",
                    tavlenStarts.seconds.size(), ratio, ratio <= 2 ? "met" : "NOT met",
                    sum(tavlenStarts.seconds) / sum(minimalStarts.seconds));
        std::printf("resident memory after tools/list: %.1f MiB (goal at most 8 MiB: %s), the minimal server %.1f MiB\n",
                    tavlenStarts.residentMiB, tavlenStarts.residentMiB <= 8 ? "met" : "NOT met",
                    minimalStarts.residentMiB);
    }
    if (!tavlenReadBlocks.empty() && !minimalReadBlocks.empty()) {
        const double rate = median(minimalReadBlocks) / median(tavlenReadBlocks);
        std::printf("rate note reads, medians of %zu blocks of %d reads of each in pairs: x%.2f (goal at least x0.70: "
                    "%s)\n",
                    tavlenReadBlocks.size(), readsPerBlock, rate, rate >= 0.7 ? "met" : "NOT met");
    }
    return status;
}
