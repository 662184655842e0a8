// The MCP tool for the files of a day on a generated vault of 20,000 notes, against
// `find <vault> -newermt <day> ! -newermt <next day>` over the same tree in the same run.
// 200 of the notes fall on the chosen day; the rest are spread over the 99 days before it.
#include "base/LocalCalendar.h"
#include "base/Process.h"
#include "mcp/tools/MCPExecuteGetObsidianFilesByDate.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

using namespace tavlen;
namespace fs = std::filesystem;

constexpr int folderCount = 100;
constexpr int notesPerFolder = 200;
constexpr int dayCount = 100;

// The vault, made once for every benchmark of the run and removed at exit.
class GeneratedVault {
public:
    GeneratedVault() {
        ::setenv("TZ", "Europe/Berlin", 1);
        std::string pattern = (fs::temp_directory_path() / "tavlen-bench-vault-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        folder_ = pattern;
        const auto calendar = *LocalCalendar::named("Europe/Berlin");
        const Date day = *calendar.date(2024, 5, 1);
        const std::string body(900, 'x');
        for (int f = 0; f < folderCount; ++f) {
            const auto sub = folder_ / ("Folder " + std::to_string(f));
            fs::create_directories(sub);
            for (int n = 0; n < notesPerFolder; ++n) {
                const auto path = sub / ("Note " + std::to_string(n) + ".md");
                std::ofstream(path) << "# Note " << n << "\n\n" << body << "\n";
                // Note n of every folder lies (n mod 100) days before the chosen day, at a
                // time of day that varies with the folder. Never exactly at midnight: find's
                // -newermt is strictly newer, where the day of the tool starts inclusively.
                const Date modified = calendar.addingDays(day, -(n % dayCount)) + 30.0 + 60.0 * (f * 13 % 1440);
                const timespec time{static_cast<time_t>(modified.unixSeconds()), 0};
                const timespec times[2] = {time, time};
                ::utimensat(AT_FDCWD, path.c_str(), times, 0);
            }
        }
    }
    ~GeneratedVault() {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    const fs::path& folder() const { return folder_; }

private:
    fs::path folder_;
};

const GeneratedVault& vault() {
    static const GeneratedVault generated;
    return generated;
}

void toolRun(benchmark::State& state, bool includeContent) {
    const auto& folder = vault().folder();
    const JSONValue::Object args{{"date", "2024-05-01"}, {"include_content", includeContent}};
    const auto calendar = *LocalCalendar::named("Europe/Berlin");
    const Date now = *calendar.date(2024, 5, 1);
    std::string text;
    for (auto _ : state) {
        text = MCPExecuteGetObsidianFilesByDate(args, folder.string(), now, calendar).text();
        benchmark::DoNotOptimize(text);
    }
    // The count of the heading "## 2024-05-01 に更新されたファイル (200件)".
    const auto open = text.find(" (");
    state.counters["filesFound"] = open == std::string::npos ? 0 : std::stod(text.substr(open + 2));
    state.counters["answerBytes"] = static_cast<double>(text.size());
}

void BM_ToolFilesByDate(benchmark::State& state) { toolRun(state, false); }
void BM_ToolFilesByDateWithContent(benchmark::State& state) { toolRun(state, true); }

void BM_FindNewermt(benchmark::State& state) {
    const auto& folder = vault().folder();
    ProcessOptions options;
    options.executable = "/usr/bin/find";
    options.arguments = {folder.string(),
                         "-newermt",
                         "2024-05-01 00:00:00",
                         "!",
                         "-newermt",
                         "2024-05-02 00:00:00",
                         "(",
                         "-name",
                         "*.md",
                         "-o",
                         "-name",
                         "*.canvas",
                         ")"};
    std::size_t lines = 0;
    for (auto _ : state) {
        const auto result = runProcess(options);
        if (result.exitCode != 0) state.SkipWithError("find failed");
        lines = static_cast<std::size_t>(std::count(result.standardOutput.begin(), result.standardOutput.end(), '\n'));
    }
    state.counters["filesFound"] = static_cast<double>(lines);
}

// Wall time: find runs in a child process, whose work the CPU time of this one misses.
BENCHMARK(BM_ToolFilesByDate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ToolFilesByDateWithContent)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FindNewermt)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
