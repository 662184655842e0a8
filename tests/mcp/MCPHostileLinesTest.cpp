// Tens of thousands of hostile request lines against `tavlen --mcp` (sanitized in the test
// build): deep nesting, large lines, wrong types, bytes that are not UTF-8, cut and
// mangled requests. After every batch the server must answer a ping, every line it writes
// must be JSON, and it must end cleanly when its input ends. The lines come from fixed
// seeds, so that a failure repeats; TAVLEN_FUZZ_SEED picks other sequences. Each seed is a
// test of its own, so that the runs share the machine's cores.
#include "McpChild.h"
#include "McpHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace tavlen::testing {
namespace {

using nlohmann::json;

// 10,000 lines in batches of 200 make 50 batches, and each batch is followed by one ping.
constexpr int lineCount = 10'000;  // per seed
constexpr int batchSize = 200;

// A tool's name with its argument schemas as tools/list reports them. It lets the generator build
// arguments that mostly have the right names and types.
struct ToolShape {
    std::string name;
    std::vector<std::pair<std::string, json>> properties;  // name, schema
};

// The tools and their arguments as the server lists them.
std::vector<ToolShape> listedTools(McpChild& server) {
    // The listing is taken before any hostile line is sent, so it comes from a server in its first
    // state.
    const auto answer = server.request({{"jsonrpc", "2.0"}, {"id", 0}, {"method", "tools/list"}});
    std::vector<ToolShape> tools;
    for (const auto& tool : answer["result"]["tools"]) {
        ToolShape shape{tool["name"].get<std::string>(), {}};
        for (const auto& [name, schema] : tool["inputSchema"]["properties"].items()) {
            shape.properties.emplace_back(name, schema);
        }
        tools.push_back(std::move(shape));
    }
    return tools;
}

// Every choice comes from the one mt19937 seeded in the constructor. The same seed and tool list
// therefore give the same lines, but adding or removing a single draw shifts every line after it.
class HostileLines {
public:
    HostileLines(std::uint32_t seed, std::vector<ToolShape> tools) : random_(seed), tools_(std::move(tools)) {}

    // One line, without its "\n".
    std::string next() {
        std::string line;
        // Half the lines are plain requests. Of the other cases, deep lines come in half of case
        // 0, large lines in 1 of 50 of case 1, and a plain request takes their place otherwise.
        switch (below(10)) {
            case 0: line = chance(2) ? deep() : request(); break;
            case 1: line = chance(50) ? large() : request(); break;
            case 2: line = badlyEncoded(request()); break;
            case 3: line = mangled(request()); break;
            case 4: line = randomBytes(); break;
            default: line = request(); break;
        }
        // A newline would only split the line in two.
        for (auto& c : line) {
            if (c == '\n') c = ' ';
        }
        return line;
    }

private:
    // Returns a uniform value from 0 to bound-1, so bound must be at least 1. chance(n) is then
    // true once in n draws on average.
    std::size_t below(std::size_t bound) { return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random_); }
    bool chance(std::size_t inverse) { return below(inverse) == 0; }

    // The result refers into choices. Callers that pass a temporary vector use it within the same
    // expression, while the vector still exists.
    template <class T>
    const T& anyOf(const std::vector<T>& choices) {
        return choices[below(choices.size())];
    }

    std::string text() {
        static const std::vector<std::string> texts = {
            "", "a", "テスト", "../../etc/passwd", "/abs/path.md", "Projects/note.md", "x.canvas", "AAAA",
            "2024-05-01", "2024-02-30", "2024-05-01T10:00:00", "not a date", std::string(300, 'z'), "\\", "%s%n",
            "null", "completed", "in_progress", "todo", "not_todo", "find_replace", "append", "\xF0\x9F\x98\x80",
        };
        return anyOf(texts);
    }

    // Any JSON value, of a kind picked at random, with the nesting given.
    json value(int depth) {
        // At depth 0 only cases 0 to 6 can be drawn, all of them scalars or texts. This ends the
        // recursion, so a value from depth d nests at most d arrays or objects.
        switch (below(depth > 0 ? 10 : 7)) {
            case 0: return nullptr;
            case 1: return chance(2);
            // The difference of two 32-bit draws runs from about -2^32 to 2^32. It gives negative
            // values and values beyond the 32-bit range.
            case 2: return static_cast<std::int64_t>(random_()) - static_cast<std::int64_t>(random_());
            case 3: {
                // The list covers the largest signed and unsigned 64-bit integers, values near the
                // largest double, negative zero and a value below the normal double range.
                static const std::vector<json> numbers = {0,    -1,   1.5,  1e308, -1e308, 9223372036854775807LL,
                                                          18446744073709551615ULL, 0.1, -0.0, 1e-320};
                return anyOf(numbers);
            }
            case 4:
            case 5:
            case 6: return text();
            case 7: {
                json array = json::array();
                for (std::size_t index = below(4); index > 0; --index) array.push_back(value(depth - 1));
                return array;
            }
            default: {
                json object = json::object();
                // Keys come from text(), so a repeated key overwrites the earlier one. An object
                // can end up with fewer members than were drawn.
                for (std::size_t index = below(4); index > 0; --index) object[text()] = value(depth - 1);
                return object;
            }
        }
    }

    // A value that often has the type the schema asks for, and often not.
    json argument(const json& schema) {
        // One argument in three ignores the schema entirely. When the schema has an enum, three in
        // four of the rest take one of its values.
        if (chance(3)) return value(2);
        if (schema.contains("enum") && !chance(4)) return anyOf(schema["enum"].get<std::vector<json>>());
        // A schema without a type, or with a type not handled below, falls through to text().
        const auto type = schema.value("type", "");
        if (type == "number") return anyOf(std::vector<json>{0, 1, -5, 0.5, 40, 1e9});
        if (type == "array") {
            json array = json::array();
            const json items = schema.value("items", json::object());
            for (std::size_t index = below(4); index > 0; --index) array.push_back(argument(items));
            return array;
        }
        if (type == "object") {
            json object = json::object();
            const json properties = schema.value("properties", json::object());
            for (const auto& [name, inner] : properties.items()) {
                // Each property is included two times in three, so required properties are
                // sometimes left out.
                if (!chance(3)) object[name] = argument(inner);
            }
            return object;
        }
        return text();
    }

    // One id in eight is null, one a text and one an arbitrary value. The other five in eight are
    // integers below a million, which may repeat.
    json id() {
        switch (below(8)) {
            case 0: return nullptr;
            case 1: return text();
            case 2: return value(2);
            default: return static_cast<std::int64_t>(below(1'000'000));
        }
    }

    json toolCall() {
        json params = json::object();
        // One call in ten has params that need not be an object at all, so the object built above
        // is dropped.
        if (chance(10)) return value(2);
        const auto& tool = tools_[below(tools_.size())];
        // One call in twenty names the tool with an arbitrary value instead of a listed name.
        params["name"] = chance(20) ? value(1) : json(tool.name);
        if (chance(10)) {
            params["arguments"] = value(2);
        } else {
            json arguments = json::object();
            for (const auto& [name, schema] : tool.properties) {
                if (!chance(3)) arguments[name] = argument(schema);
            }
            if (chance(10)) arguments[text()] = value(2);
            params["arguments"] = std::move(arguments);
        }
        return params;
    }

    std::string request() {
        // tools/call is listed three times so it is drawn three times in ten. The empty and
        // upper-case names test methods the server does not know.
        static const std::vector<std::string> methods = {"tools/call", "tools/call", "tools/call", "tools/list",
                                                         "ping", "initialize", "notifications/initialized",
                                                         "resources/list", "", "TOOLS/CALL"};
        json message = json::object();
        // jsonrpc is left out one time in twenty, and among the rest one in twenty carries a wrong
        // value.
        if (!chance(20)) message["jsonrpc"] = chance(20) ? value(1) : json("2.0");
        if (!chance(8)) message["id"] = id();
        const auto& method = anyOf(methods);
        message["method"] = chance(20) ? value(1) : json(method);
        // The test uses the drawn method name, not the value stored in the message. A replaced
        // method can therefore still carry tool-call params.
        if (method == "tools/call" && !chance(20)) {
            message["params"] = toolCall();
        } else if (chance(3)) {
            message["params"] = value(3);
        }
        // Now and then a value that is no request at all.
        return chance(10) ? value(3).dump() : message.dump();
    }

    // Nesting around the limit and far beyond it, in every place a value can stand.
    std::string deep() {
        static const std::vector<std::size_t> depths = {250, 255, 256, 257, 300, 1'000, 10'000};
        // One deep line in fifty nests 100,000 levels. Six bytes are reserved per level: five for
        // the object opener and one for its closer.
        const auto depth = chance(50) ? 100'000 : anyOf(depths);
        const bool objects = chance(2);
        std::string inner;
        inner.reserve(depth * 6);
        for (std::size_t level = 0; level < depth; ++level) inner += objects ? "{\"k\":" : "[";
        inner += "0";
        // One time in four the nesting is left unclosed, so the line is also cut-off JSON.
        if (!chance(4)) {
            for (std::size_t level = 0; level < depth; ++level) inner += objects ? "}" : "]";
        }
        // Case 4 puts the deep value before the method, so the parser meets it first. Cases 1 and
        // 2 place it in the id and params of a ping, and the default places it in a tool argument.
        switch (below(5)) {
            case 0: return inner;
            case 4: return R"({"params":)" + inner + R"(,"jsonrpc":"2.0","id":1,"method":"ping"})";
            case 1: return R"({"jsonrpc":"2.0","id":)" + inner + R"(,"method":"ping"})";
            case 2: return R"({"jsonrpc":"2.0","id":1,"method":"ping","params":)" + inner + "}";
            default:
                return R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":")" +
                       tools_[below(tools_.size())].name + R"(","arguments":{"x":)" + inner + "}}}";
        }
    }

    // Long texts, wide objects and long lists, up to half a MiB.
    std::string large() {
        // count runs from 1,000 to 30,999. As a text of 8*count bytes that gives up to 247,992
        // bytes of x, and object members such as "12":12 grow with the digits of the index.
        const std::size_t count = 1000 + below(30'000);
        std::string inner;
        switch (below(3)) {
            case 0: inner = "\"" + std::string(count * 8, 'x') + "\""; break;
            case 1:
                inner = "{";
                for (std::size_t index = 0; index < count; ++index) {
                    inner += (index ? ",\"" : "\"") + std::to_string(index) + "\":" + std::to_string(index);
                }
                inner += "}";
                break;
            default:
                inner = "[";
                for (std::size_t index = 0; index < count; ++index) inner += (index ? ",1" : "1");
                inner += "]";
                break;
        }
        if (chance(2)) return R"({"jsonrpc":"2.0","id":1,"method":"ping","params":)" + inner + "}";
        return R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":")" +
               tools_[below(tools_.size())].name + R"(","arguments":{"title":)" + inner + "}}}";
    }

    // Bytes that are not UTF-8, NUL and control bytes, escapes of lone surrogates.
    std::string badlyEncoded(std::string line) {
        // Entries written with a doubled backslash are JSON escapes that decode to bad code
        // points. The others are raw bytes that are not valid UTF-8.
        static const std::vector<std::string> pieces = {
            "\xFF",         "\xC0\x80",         "\xED\xA0\x80",  "\xF4\x90\x80\x80", "\xE3\x81", "\x80",
            std::string(1, '\0'), "\x01",       "\x7F",          "\\ud800",          "\\udc00\\ud800",
            "\\u0000",      "\xEF\xBB\xBF",     "\r",            "\\x41",            "\"",
        };
        // One to three pieces go in at random positions, either end included. They may split an
        // escape or a multi-byte character, or land between a key and its value.
        for (std::size_t count = 1 + below(3); count > 0; --count) {
            line.insert(below(line.size() + 1), anyOf(pieces));
        }
        return line;
    }

    // A request cut short, with bytes changed, or with more after it.
    std::string mangled(std::string line) {
        switch (below(4)) {
            // Case 0 keeps a random prefix, which may be empty. Case 1 overwrites up to four bytes
            // with any byte value; a newline among them is later turned into a space by next().
            case 0: return line.substr(0, below(line.size() + 1));
            case 1:
                for (std::size_t count = 1 + below(4); count > 0 && !line.empty(); --count) {
                    line[below(line.size())] = static_cast<char>(below(256));
                }
                return line;
            case 2: return line + anyOf(std::vector<std::string>{std::string(1, '\0'), " x", "}", "{}", ",", "\t\r"});
            // Two copies on one line give two complete JSON values with nothing between them.
            default: return line + line;
        }
    }

    std::string randomBytes() {
        // 0 to 199 bytes, each drawn from all 256 values.
        std::string line(below(200), ' ');
        for (auto& c : line) c = static_cast<char>(below(256));
        return line;
    }

    std::mt19937 random_;
    std::vector<ToolShape> tools_;
};

class MCPHostileLines : public ::testing::TestWithParam<std::uint32_t> {
protected:
    std::uint32_t seed() const {
        std::uint32_t base = 20'241'213;
        // A set, non-empty TAVLEN_FUZZ_SEED replaces the default base. strtoul gives 0 for text
        // that is not a number, and the result is cut to 32 bits.
        if (const char* text = std::getenv("TAVLEN_FUZZ_SEED"); text && *text) {
            base = static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10));
        }
        // The test parameter is added, so the two instances run base and base+1.
        return base + GetParam();
    }
};

TEST_P(MCPHostileLines, TheServerSurvivesAndAnswersEveryBatch) {
    McpHome home;
    // The note's path and the canvas name are among the texts that text() draws. Some hostile
    // calls therefore reach files that exist.
    home.writeNote("Projects/note.md", "# note\nline\n");
    McpHome::writeFile(home.vault() / "x.canvas", R"({"nodes":[{"id":"a","type":"text","text":"t"}],"edges":[]})");
    McpChild server({"--vault-path", home.vault().string()});
    const auto tools = listedTools(server);
    // More than ten tools shows that the listing worked. The generator draws from tools_ with
    // below(tools_.size()), which needs at least one tool.
    ASSERT_GT(tools.size(), 10u);
    // Every failure message names the seed, so the run can be repeated through TAVLEN_FUZZ_SEED.
    SCOPED_TRACE("seed " + std::to_string(seed()));

    std::vector<std::string> lines;
    lines.reserve(lineCount);
    // All lines are made before any is sent. The writer thread then only reads them, and the
    // reader can quote the last line of a failing batch.
    HostileLines hostile(seed(), tools);
    for (int index = 0; index < lineCount; ++index) lines.push_back(hostile.next());

    // The lines are written from another thread while this one reads every answer, so
    // that neither pipe can fill up and stall both sides.
    std::jthread writer([&] {
        try {
            for (int start = 0; start < lineCount; start += batchSize) {
                std::string batch;
                for (int index = start; index < std::min(start + batchSize, lineCount); ++index) {
                    batch += lines[index] + "\n";
                }
                // The ping's id names the batch it follows. The reader waits for exactly this
                // answer before it moves to the next batch.
                batch += json{{"jsonrpc", "2.0"}, {"id", "check-" + std::to_string(start)}, {"method", "ping"}}.dump() +
                         "\n";
                server.write(batch);
            }
        } catch (const std::exception&) {
            // The server has gone; the reader below reports it.
        }
    });

    // Answers to the hostile lines come in any number and are skipped. Only the ping answer with
    // the batch's id ends the inner loop.
    for (int start = 0; start < lineCount; start += batchSize) {
        const json expected = {{"jsonrpc", "2.0"}, {"id", "check-" + std::to_string(start)}, {"result", json::object()}};
        for (;;) {
            const auto line = server.readLine();
            // An empty result means the server's output has ended. The message quotes the batch's
            // last line, cut to 300 bytes.
            ASSERT_TRUE(line) << "the server stopped after the lines up to " << start + batchSize << ", the last:\n"
                              << lines[std::min(start + batchSize, lineCount) - 1].substr(0, 300);
            // With exceptions off, text that is not JSON parses to a discarded value, which is not
            // an object. Such a line fails the assertion below instead of throwing.
            const auto answer = json::parse(*line, nullptr, false);
            ASSERT_TRUE(answer.is_object() && answer.value("jsonrpc", "") == "2.0") << line->substr(0, 300);
            // The answer must match exactly: the string id, jsonrpc 2.0 and an empty result
            // object.
            if (answer == expected) break;
        }
    }
    // Joining first means the writer has stopped using the server before its input is finished.
    writer.join();
    server.finish();
    ASSERT_TRUE(server.exit());
    EXPECT_EQ(*server.exit(), (ProcessExit{0, 0})) << server.standardError().substr(0, 2000);
    // Sanitizer and undefined-behaviour reports are searched for in the error output on their own,
    // besides the exit status.
    EXPECT_EQ(server.standardError().find("Sanitizer"), std::string::npos) << server.standardError().substr(0, 2000);
    EXPECT_EQ(server.standardError().find("runtime error"), std::string::npos);
}

// Each parameter is its own test with its own server, so the two seeds can run in parallel.
INSTANTIATE_TEST_SUITE_P(TwoSeeds, MCPHostileLines, ::testing::Values(0u, 1u));

}  // namespace
}  // namespace tavlen::testing
