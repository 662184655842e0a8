// What a change of a preference costs the thread that makes it (the UI thread, for every
// character typed into a field of the Settings tab), against an atomic write of the
// preferences file, which is what the change would cost that thread written at once; and
// how many times forty changes in a row, a key typed, write the file.

#include "BenchRatios.h"
#include "base/Preferences.h"
#include "base/ReplacedFile.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

using namespace tavlen;

// The preferences as a user has them: a dozen settings and a key.
nlohmann::json settings(const std::string& key) {
    return {{"openai_api_key", key},
            {"openai_base_url", "https://api.openai.com/v1"},
            {"openai_model", "gpt-4o"},
            {"obsidian_vault_path", "/home/me/Notes"},
            {"focus_duration", 25},
            {"short_break_duration", 5},
            {"long_break_duration", 15},
            {"app_theme", "Dark"},
            {"auto_start_next_session", true},
            {"ai_backend", "openai"},
            {"mcp_server_command", ""},
            {"mcp_server_args", ""}};
}

struct Folder {
    std::filesystem::path path;
    Folder() {
        char pattern[] = "/tmp/tavlen-bench-XXXXXX";
        if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
        path = pattern;
        ReplacedFile::writeOwnerOnly(path / "preferences.json", settings("sk-").dump(2));
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

Folder& folder() {
    static Folder instance;
    return instance;
}

void BM_SetAPreference(benchmark::State& state) {
    auto& preferences = Preferences::forFile(folder().path / "preferences.json");
    std::string key = "sk-";
    for (auto _ : state) {
        key += 'k';
        if (key.size() > 64) key = "sk-";
        preferences.set("openai_api_key", key);
    }
    preferences.flush();
}
BENCHMARK(BM_SetAPreference);

void BM_WriteThePreferencesFileAtomically(benchmark::State& state) {
    const auto file = folder().path / "baseline.json";
    std::string key = "sk-";
    for (auto _ : state) {
        key += 'k';
        if (key.size() > 64) key = "sk-";
        ReplacedFile::writeOwnerOnly(file, settings(key).dump(2));
    }
}
BENCHMARK(BM_WriteThePreferencesFileAtomically);

// Forty characters typed at once, then the quit's flush: the writes of the file.
void BM_TypeAFortyCharacterKey(benchmark::State& state) {
    auto& preferences = Preferences::forFile(folder().path / "preferences.json");
    const auto before = preferences.writeCount();
    int round = 0;
    for (auto _ : state) {
        // Another key each time, so that the flush has something to write.
        std::string key = "sk-" + std::to_string(++round) + "-";
        for (int n = 0; n < 40; ++n) {
            key += static_cast<char>('a' + n % 26);
            preferences.set("openai_api_key", key);
        }
        preferences.flush();
    }
    state.counters["writes"] =
        benchmark::Counter(static_cast<double>(preferences.writeCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TypeAFortyCharacterKey)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return tavlen::bench::runWithRatios(argc, argv, {{"BM_SetAPreference", "BM_WriteThePreferencesFileAtomically"}});
}
