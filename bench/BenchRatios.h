#pragma once

// The ratios a benchmark program prints after its runs: each divides the time of one of
// tavlen's paths by the time of its baseline measured in the same run. Each side counts
// with its fastest repetition, the one least disturbed by other load on the machine; run
// with --benchmark_repetitions=N (and --benchmark_enable_random_interleaving=true) when
// the machine is busy.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace tavlen::bench {

struct BenchRatio {
    std::string measured;  // the benchmark functions' names
    std::string baseline;
    double goal = 0;  // 0: no goal, shown for information
    // Shown as a rate instead: the baseline's time over the measured one, so that x0.70 is
    // 70 % of the baseline's calls per second; the goal is then the least rate to reach.
    bool asRate = false;
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<BenchRatio> ratios) : ratios_(std::move(ratios)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            auto [found, inserted] = fastest_.try_emplace(run.run_name.function_name, seconds);
            if (!inserted && seconds < found->second) found->second = seconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& ratio : ratios_) {
            const auto measured = fastest_.find(ratio.measured);
            const auto baseline = fastest_.find(ratio.baseline);
            if (measured == fastest_.end() || baseline == fastest_.end()) continue;
            const double value =
                ratio.asRate ? baseline->second / measured->second : measured->second / baseline->second;
            const bool met = ratio.asRate ? value >= ratio.goal : value <= ratio.goal;
            std::printf("%s %s / %s: x%.2f", ratio.asRate ? "rate" : "ratio", ratio.measured.c_str(),
                        ratio.baseline.c_str(), value);
            if (ratio.goal > 0) {
                std::printf(" (goal %sx%.2f: %s)", ratio.asRate ? "at least " : "", ratio.goal,
                            met ? "met" : "NOT met");
            }
            std::printf("\n");
        }
        std::fflush(stdout);
    }

private:
    std::vector<BenchRatio> ratios_;
    std::map<std::string, double> fastest_;
};

// The body of main: the benchmarks chosen on the command line, then the ratios.
inline int runWithRatios(int argc, char** argv, std::vector<BenchRatio> ratios) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter(std::move(ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace tavlen::bench
