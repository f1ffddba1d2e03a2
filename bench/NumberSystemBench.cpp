/*
 * Times the two NumberSystem formatting calls over one shared set of amounts. The set is built
 * before the timed loop, so an iteration's time covers 100 000 formatting calls.
 */
#include "core/NumberSystem.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// 100 000 amounts spread over every magnitude the game shows, from cents to the top suffix.
std::vector<double> Amounts() {
    std::vector<double> values;
    values.reserve(100000);
    for (int i = 0; i < 100000; ++i) {
        // The exponent runs from -2.0 to 306.9 in steps of 0.1 and the factor from 1 to 13/7, so
        // the largest product stays below 2e307, within a double's range.
        values.push_back(std::pow(10.0, (i % 3090) / 10.0 - 2.0) * (1.0 + (i % 7) / 7.0));
    }
    return values;
}

void BM_Output100k(benchmark::State& state) {
    const std::vector<double> values = Amounts();
    for (auto _ : state) {
        for (double value : values) {
            benchmark::DoNotOptimize(quillow::NumberSystem::Output(value));
        }
    }
}
BENCHMARK(BM_Output100k)->Unit(benchmark::kMillisecond);

void BM_OutputTwoNumbers100k(benchmark::State& state) {
    const std::vector<double> values = Amounts();
    for (auto _ : state) {
        for (double value : values) {
            benchmark::DoNotOptimize(quillow::NumberSystem::OutputTwoNumbers(value));
        }
    }
}
BENCHMARK(BM_OutputTwoNumbers100k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
