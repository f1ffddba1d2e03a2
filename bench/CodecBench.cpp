/*
 * Times the writing and reading of a save line and of a PNG, with each codec in turn. A filled
 * preference store is exported to a line, which Parse reads back; a picture loaded from disk is
 * encoded, and that file is decoded again. Store and picture are function-local statics, built
 * once on first use and shared as const, so the runs work on the same input. The writing
 * benchmarks also report the output size, since time alone would hide poorer compression.
 */
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "persistence/SaveTransfer.h"
#include "platform/PngFormat.h"
#include "platform/PrefStore.h"
#include "platform/Services.h"

// The save line and the screenshot file through the libraries (zlib, libpng) and through our own
// deflate and PNG code, which the browser build uses: time, and the bytes each writes.
namespace {

using quillow::SaveTransfer;
using Codec = SaveTransfer::Codec;

// A save as a farm played in all three worlds leaves it.
const quillow::MemoryPrefStore& PlayedStore() {
    static const quillow::MemoryPrefStore store = [] {
        quillow::MemoryPrefStore s;
        for (int world = 0; world < 3; ++world) {
            const std::string w = std::to_string(world);
            // to_string writes six decimals, so world 0 stores "123456.789000" and world 2
            // "370370.367000".
            s.SetString(w + "Coins", std::to_string(123456.789 * (world + 1)));
            s.SetString(w + "Exp", std::to_string(4321 * (world + 1)));
            s.SetInt(w + "Lvl", 12 + world);
            // The world number prefixes each key inside the list too: world 1 gives
            // "1PROFIT=31,1WORKER=4,1FIELD=61,".
            s.SetString(w + "SaveUpdates", w + "PROFIT=" + std::to_string(30 + world) + "," + w +
                                               "WORKER=4," + w +
                                               "FIELD=" + std::to_string(60 + world) + ",");
        }
        for (const char* name : {"Earned", "Playtime", "Boost Consumed", "Offline Earningns",
                                 "Speed Up Workers", "Upgrades", "Workers"}) {
            s.SetString(std::string("Statisticks") + name, "98765.4321");
        }
        s.SetString("QuitTime", "-8584034339150393198");
        s.SetString("OfflineEarningsOneSecond", "12.5");
        s.SetString("ABTEST", "GreenFields");
        for (const char* name :
             {"TimeBoostOffline", "TutorialStep", "QuillowTutorial", "RatePressed", "SharedBefore",
              "MusicOn", "SoundOn", "VibrationOn", "NotificationOn", "ABTestCurrentCohort",
              "Notation", "HurryHintSeen"}) {
            s.SetInt(name, 1);
        }
        s.SetFloat("Version", 1.0f);
        return s;
    }();
    return store;
}

// The README's picture of the game, a real frame at the window's size.
const quillow::RgbImage& Screen() {
    static const quillow::RgbImage image = [] {
        // The path is joined to the macro at compile time, so the macro must expand to a string
        // literal. Binary mode keeps the PNG bytes free of line-end translation.
        std::ifstream in(QUILLOW_SOURCE_DATA_DIR "/../docs/screenshot.png", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        // A file that cannot be read or decoded becomes a default image, which BM_PngWrite
        // recognises by its empty pixels.
        return quillow::DecodePng(bytes).value_or(quillow::RgbImage{});
    }();
    return image;
}

void BM_SaveExport(benchmark::State& state, Codec codec) {
    size_t size = 0;
    for (auto _ : state) {
        const auto line = SaveTransfer::Export(PlayedStore(), nullptr, codec);
        size = line->size();
        benchmark::DoNotOptimize(line);
    }
    state.counters["line_bytes"] = static_cast<double>(size);
}
BENCHMARK_CAPTURE(BM_SaveExport, zlib, Codec::Default);
BENCHMARK_CAPTURE(BM_SaveExport, own, Codec::Own);

void BM_SaveImport(benchmark::State& state, Codec codec) {
    // Both import runs parse the line written with the default codec, so they differ only in the
    // reader. The export stays outside the timed loop.
    const std::string line = *SaveTransfer::Export(PlayedStore(), nullptr, Codec::Default);
    for (auto _ : state) {
        auto parsed = SaveTransfer::Parse(line, codec);
        if (!parsed.ok()) {
            state.SkipWithError("the line was refused");
        }
        benchmark::DoNotOptimize(parsed);
    }
}
BENCHMARK_CAPTURE(BM_SaveImport, zlib, Codec::Default);
BENCHMARK_CAPTURE(BM_SaveImport, own, Codec::Own);

void BM_PngWrite(benchmark::State& state, bool own) {
    if (Screen().pixels.empty()) {
        state.SkipWithError("docs/screenshot.png was not read");
        return;
    }
    size_t size = 0;
    for (auto _ : state) {
        // The own flag picks our writer; otherwise libpng's runs on the same pixels.
        const std::string file = own ? quillow::WritePng(Screen()) : quillow::EncodePng(Screen());
        size = file.size();
        benchmark::DoNotOptimize(file);
    }
    state.counters["file_bytes"] = static_cast<double>(size);
}
BENCHMARK_CAPTURE(BM_PngWrite, libpng, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PngWrite, own, true)->Unit(benchmark::kMillisecond);

void BM_PngRead(benchmark::State& state, bool own) {
    // Encoded once before the loop, so both readers get identical bytes and only decoding is
    // timed.
    const std::string file = quillow::EncodePng(Screen());
    for (auto _ : state) {
        auto image = own ? quillow::ReadPng(file) : quillow::DecodePng(file);
        if (!image) {
            state.SkipWithError("the file was refused");
        }
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK_CAPTURE(BM_PngRead, libpng, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PngRead, own, true)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
