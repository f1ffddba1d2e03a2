#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/FormatTool.h"

// `quillow format` against its floor: a program that only parses each amount with from_chars
// and writes it back twice (tab, line break) with to_chars, the least any formatter of these
// lines must do. Both in this process (the benchmarks below), and whole process against whole
// process through bench/format_floor.sh, which uses the two modes of this program:
//   quillow_bench_FormatFloorBench --write-input FILE   writes the million amounts
//   quillow_bench_FormatFloorBench --floor              the floor, standard input to output

namespace {

// A million amounts as a designer's table holds them: whole coin counts, prices with cents,
// large balances with a few significant digits, far magnitudes written with an exponent, and
// some debts; a fixed sequence, so every run reads the same text.
std::string MixedAmounts(int count) {
    std::string text;
    text.reserve(static_cast<size_t>(count) * 12);
    uint64_t state = 0x9E3779B97F4A7C15ull;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    std::array<char, 64> buf{};
    for (int i = 0; i < count; ++i) {
        const uint64_t r = next();
        const int kind = static_cast<int>(r % 10);
        double value = 0.0;
        if (kind < 3) {
            value = static_cast<double>((r >> 8) % 100000);
        } else if (kind < 5) {
            value = static_cast<double>((r >> 8) % 100000) / 100.0;
        } else if (kind < 8) {
            const double mantissa = static_cast<double>((r >> 8) % 100000) / 1000.0;
            value = mantissa * std::pow(10.0, static_cast<double>((r >> 40) % 18));
        } else if (kind < 9) {
            const double mantissa = 1.0 + static_cast<double>((r >> 8) % 1000) / 1000.0;
            value = mantissa * std::pow(10.0, static_cast<double>(18 + (r >> 40) % 280));
        } else {
            value = -static_cast<double>((r >> 8) % 1000000) / 100.0;
        }
        const auto written = std::to_chars(buf.data(), buf.data() + buf.size(), value);
        text.append(buf.data(), written.ptr);
        text += '\n';
    }
    return text;
}

constexpr int kCount = 1000000;

// The floor: the same reading and writing, with to_chars in place of the formatter.
void Floor(std::string_view input, std::string& out) {
    std::array<char, 64> buf{};
    while (!input.empty()) {
        const size_t end = input.find('\n');
        const std::string_view line = input.substr(0, end);
        input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
        double value = 0.0;
        const auto parsed = std::from_chars(line.data(), line.data() + line.size(), value);
        if (parsed.ec != std::errc()) {
            continue;
        }
        const auto a = std::to_chars(buf.data(), buf.data() + buf.size(), value);
        out.append(buf.data(), a.ptr);
        out += '\t';
        const auto b = std::to_chars(buf.data(), buf.data() + buf.size(), value);
        out.append(buf.data(), b.ptr);
        out += '\n';
    }
}

void BM_FormatToolMillionMixed(benchmark::State& state) {
    const std::string input = MixedAmounts(kCount);
    for (auto _ : state) {
        std::istringstream in(input);
        std::ostringstream out;
        std::ostringstream err;
        benchmark::DoNotOptimize(quillow::RunFormatTool({}, in, out, err));
        benchmark::DoNotOptimize(out.str().size());
    }
}
BENCHMARK(BM_FormatToolMillionMixed)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_FloorMillionMixed(benchmark::State& state) {
    const std::string input = MixedAmounts(kCount);
    for (auto _ : state) {
        std::string out;
        out.reserve(input.size() * 2 + 16);
        Floor(input, out);
        benchmark::DoNotOptimize(out.size());
    }
}
BENCHMARK(BM_FloorMillionMixed)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write-input") == 0) {
        const std::string text = MixedAmounts(kCount);
        std::FILE* file = std::fopen(argv[2], "wb");
        if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size()) {
            std::perror(argv[2]);
            return 1;
        }
        return std::fclose(file) == 0 ? 0 : 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "--floor") == 0) {
        std::string input;
        std::array<char, 1 << 16> block{};
        size_t got = 0;
        while ((got = std::fread(block.data(), 1, block.size(), stdin)) > 0) {
            input.append(block.data(), got);
        }
        std::string out;
        out.reserve(input.size() * 2 + 16);
        Floor(input, out);
        return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
