#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "app/FormatTool.h"

namespace {

// `quillow format` reading 100 000 amounts from standard input, one a line, as a designer's
// table would feed it.
std::string Input() {
    std::string text;
    char buf[64];
    for (int i = 0; i < 100000; ++i) {
        std::snprintf(buf, sizeof buf, "%.17g\n", std::pow(10.0, (i % 3090) / 10.0 - 2.0));
        text += buf;
    }
    return text;
}

void BM_FormatTool100k(benchmark::State& state) {
    const std::string input = Input();
    for (auto _ : state) {
        std::istringstream in(input);
        std::ostringstream out;
        std::ostringstream err;
        benchmark::DoNotOptimize(quillow::RunFormatTool({}, in, out, err));
        benchmark::DoNotOptimize(out.str().size());
    }
}
BENCHMARK(BM_FormatTool100k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
