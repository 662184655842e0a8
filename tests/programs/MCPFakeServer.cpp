// A scripted MCP server for the client's tests. Each argument is one step, run in order;
// an argument "@PATH" stands for the steps in the file PATH, one per line, where "\n"
// stands for a line feed (for a client that splits its arguments at spaces):
//   expect METHOD   read lines until one with that "method" ("-": one without a "method");
//                   lines read meanwhile wait for a later expect
//   send TEXT       write TEXT as is, after replacing <id:METHOD> by the id of the line
//                   expected for METHOD and <line:METHOD> by that line as a JSON string
//   pause MS        let MS milliseconds pass (so that two sends arrive as two chunks)
//   flood BYTES     write BYTES bytes without a line feed
//   log PATH        append every line read from now on to PATH
//   pid PATH        write this process's id to PATH
//   input-arrives PATH  wait until bytes wait on standard input, without reading them, then
//                   write PATH
//   grandchild PATH start a process that sleeps, in this one's group; its id goes to PATH
//   ignore-term     ignore SIGTERM
//   close-output    close standard output
//   exit CODE       end at once
// After the last step it reads its input to the end and exits.
#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Received {
    std::string id;  // as JSON text
    std::string line;
};

std::deque<std::string> backlog;
std::map<std::string, Received> received;
std::string pendingInput;
std::string logPath;

void writeAll(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (written <= 0) std::exit(3);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

std::optional<std::string> readLine() {
    for (;;) {
        if (const auto end = pendingInput.find('\n'); end != std::string::npos) {
            auto line = pendingInput.substr(0, end);
            pendingInput.erase(0, end + 1);
            if (!logPath.empty()) std::ofstream(logPath, std::ios::app) << line << '\n';
            return line;
        }
        char buffer[4096];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) return std::nullopt;
        pendingInput.append(buffer, static_cast<std::size_t>(count));
    }
}

std::string methodOf(const std::string& line) {
    const auto json = nlohmann::json::parse(line, nullptr, false);
    if (json.is_object() && json.contains("method") && json["method"].is_string()) return json["method"];
    return "-";
}

void expect(const std::string& method) {
    for (auto it = backlog.begin(); it != backlog.end(); ++it) {
        if (methodOf(*it) == method) {
            const auto json = nlohmann::json::parse(*it, nullptr, false);
            received[method] = {json.value("id", nlohmann::json()).dump(), *it};
            backlog.erase(it);
            return;
        }
    }
    for (;;) {
        const auto line = readLine();
        if (!line) std::exit(4);  // the client went away before saying it
        if (methodOf(*line) != method) {
            backlog.push_back(*line);
            continue;
        }
        const auto json = nlohmann::json::parse(*line, nullptr, false);
        received[method] = {json.value("id", nlohmann::json()).dump(), *line};
        return;
    }
}

std::string substitute(std::string text) {
    for (const auto& [method, what] : received) {
        for (const auto& [token, value] :
             {std::pair{"<id:" + method + ">", what.id}, std::pair{"<line:" + method + ">", nlohmann::json(what.line).dump()}}) {
            for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
                text.replace(at, token.size(), value);
        }
    }
    return text;
}

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text << '\n'; }

void waitForInput() {
    for (;;) {
        int waiting = 0;
        if (!pendingInput.empty() || (::ioctl(STDIN_FILENO, FIONREAD, &waiting) == 0 && waiting > 0)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> steps;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (!argument.starts_with('@')) {
            steps.push_back(argument);
            continue;
        }
        std::ifstream file(argument.substr(1));
        for (std::string line; std::getline(file, line);) {
            for (auto at = line.find("\\n"); at != std::string::npos; at = line.find("\\n", at + 1))
                line.replace(at, 2, "\n");
            steps.push_back(line);
        }
    }
    for (const auto& step : steps) {
        const auto space = step.find(' ');
        const auto name = step.substr(0, space);
        const auto argument = space == std::string::npos ? std::string() : step.substr(space + 1);
        if (name == "expect") {
            expect(argument);
        } else if (name == "send") {
            writeAll(substitute(argument));
        } else if (name == "pause") {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(argument)));
        } else if (name == "flood") {
            const std::string block(1 << 16, 'x');
            for (long left = std::stol(argument); left > 0; left -= static_cast<long>(block.size()))
                writeAll(std::string_view(block).substr(0, static_cast<std::size_t>(std::min<long>(left, block.size()))));
        } else if (name == "log") {
            logPath = argument;
        } else if (name == "input-arrives") {
            waitForInput();
            writeFile(argument, "arrived");
        } else if (name == "pid") {
            writeFile(argument, std::to_string(::getpid()));
        } else if (name == "grandchild") {
            const pid_t child = ::fork();
            if (child == 0) {
                for (;;) ::pause();
            }
            writeFile(argument, std::to_string(child));
        } else if (name == "ignore-term") {
            ::signal(SIGTERM, SIG_IGN);
        } else if (name == "close-output") {
            ::close(STDOUT_FILENO);
        } else if (name == "exit") {
            return std::stoi(argument);
        } else {
            std::fprintf(stderr, "unknown step: %s\n", step.c_str());
            return 2;
        }
    }
    while (readLine()) {
    }
    return 0;
}
