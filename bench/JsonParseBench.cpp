// Parsing a 16 MiB request line (the longest the server accepts) whose arguments are one
// object of a million members: the shape that made member inserts quadratic. The server's
// own parse (UTF-8 repair, then the bounded parse) is set against nlohmann/json parsing the
// same text into its sorted objects. The order-keeping parse that files go through is run
// on a 4 MiB and a 16 MiB line: a ratio of a few times 4 (the larger one's members no
// longer fit in the caches) shows it grows with the text's length, where inserts that
// scanned the keys took minutes for a million members.

#include "BenchRatios.h"
#include "base/BoundedJson.h"
#include "base/Utf8.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

using namespace tavlen;

std::string requestLine(std::size_t bytes) {
    std::string line = R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"get_tasks","arguments":{)";
    const std::string end = "}}}";
    char member[32];
    for (unsigned i = 0;; ++i) {
        const int length = std::snprintf(member, sizeof member, "%s\"k%08u\":%u", i == 0 ? "" : ",", i, i % 10);
        if (line.size() + static_cast<std::size_t>(length) + end.size() > bytes) break;
        line.append(member, static_cast<std::size_t>(length));
    }
    return line + end;
}

const std::string& line16MiB() {
    static const std::string line = requestLine(16u << 20);
    return line;
}

const std::string& line4MiB() {
    static const std::string line = requestLine(4u << 20);
    return line;
}

void BM_ServerRequestParse(benchmark::State& state) {
    for (auto _ : state) {
        auto parsed = BoundedJson::parse<nlohmann::json>(Utf8::makeValid(line16MiB()));
        if (!parsed) throw std::runtime_error(parsed.message());
        benchmark::DoNotOptimize(parsed.value().size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line16MiB().size()));
}
BENCHMARK(BM_ServerRequestParse)->Unit(benchmark::kMillisecond);

void BM_NlohmannParseAlone(benchmark::State& state) {
    for (auto _ : state) {
        const auto json = nlohmann::json::parse(line16MiB());
        benchmark::DoNotOptimize(json.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line16MiB().size()));
}
BENCHMARK(BM_NlohmannParseAlone)->Unit(benchmark::kMillisecond);

void BM_OrderedParse16MiB(benchmark::State& state) {
    for (auto _ : state) {
        auto parsed = BoundedJson::parse<nlohmann::ordered_json>(line16MiB());
        if (!parsed) throw std::runtime_error(parsed.message());
        benchmark::DoNotOptimize(parsed.value().size());
    }
}
BENCHMARK(BM_OrderedParse16MiB)->Unit(benchmark::kMillisecond);

void BM_OrderedParse4MiB(benchmark::State& state) {
    for (auto _ : state) {
        auto parsed = BoundedJson::parse<nlohmann::ordered_json>(line4MiB());
        if (!parsed) throw std::runtime_error(parsed.message());
        benchmark::DoNotOptimize(parsed.value().size());
    }
}
BENCHMARK(BM_OrderedParse4MiB)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return tavlen::bench::runWithRatios(argc, argv,
                                        {{"BM_ServerRequestParse", "BM_NlohmannParseAlone"},
                                         {"BM_OrderedParse16MiB", "BM_OrderedParse4MiB"}});
}
