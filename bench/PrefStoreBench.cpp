#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/SqlitePrefStore.h"

namespace {

namespace fs = std::filesystem;

// A file-backed store in its own temporary folder, filled like a played save.
class TempStore {
  public:
    TempStore() {
        std::string pattern = (fs::temp_directory_path() / "quillow-prefbench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            return;
        }
        dir_ = pattern;
        quillow::SqlitePrefStore::OpenResult result =
            quillow::SqlitePrefStore::Open(dir_ / "prefs.db");
        store_ = std::move(result.store);
        if (!store_) {
            return;
        }
        for (int world = 0; world < 3; ++world) {
            for (int i = 0; i < 60; ++i) {
                store_->SetString(std::to_string(world) + "value" + std::to_string(i),
                                  std::to_string(i * 1234.5678));
            }
        }
        store_->Commit();
    }
    ~TempStore() {
        store_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    quillow::SqlitePrefStore* Store() { return store_.get(); }

  private:
    fs::path dir_;
    std::unique_ptr<quillow::SqlitePrefStore> store_;
};

// The keys a save touches when the balance changes: balances as text, levels, boost times.
const std::vector<std::string> kFrameKeys = {
    "0coins",      "0LevelProfit", "0LevelWorkers", "0LevelField", "0Level",
    "0Experience", "QuitTime",     "OfflineRate",   "BoostTime",   "GrowBoost"};

void WriteFrameKeys(quillow::PrefStore& store, int64_t step) {
    store.SetString(kFrameKeys[0], std::to_string(static_cast<double>(step) * 1.25));
    store.SetInt(kFrameKeys[1], static_cast<int32_t>(step));
    store.SetInt(kFrameKeys[2], static_cast<int32_t>(step + 1));
    store.SetInt(kFrameKeys[3], static_cast<int32_t>(step + 2));
    store.SetInt(kFrameKeys[4], static_cast<int32_t>(step + 3));
    store.SetFloat(kFrameKeys[5], static_cast<float>(step) * 0.5f);
    store.SetString(kFrameKeys[6], std::to_string(638000000000000000 + step));
    store.SetString(kFrameKeys[7], std::to_string(static_cast<double>(step) / 3.0));
    store.SetFloat(kFrameKeys[8], static_cast<float>(step) * 0.25f);
    store.SetFloat(kFrameKeys[9], 1.0f + static_cast<float>(step % 7));
}

// One end-of-frame commit of 10 changed keys; the counters give the spread of single frames,
// since the mean hides the occasional checkpoint.
void BM_CommitTenChangedKeys(benchmark::State& state) {
    TempStore temp;
    if (temp.Store() == nullptr) {
        state.SkipWithError("cannot open the store");
        return;
    }
    quillow::SqlitePrefStore& store = *temp.Store();
    std::vector<double> frameUs;
    int64_t step = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        WriteFrameKeys(store, ++step);
        if (!store.Commit()) {
            state.SkipWithError("commit failed");
            break;
        }
        frameUs.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    if (frameUs.empty()) {
        return;
    }
    std::sort(frameUs.begin(), frameUs.end());
    auto at = [&](double q) { return frameUs[static_cast<size_t>(q * (frameUs.size() - 1))]; };
    state.counters["frame_p50_us"] = at(0.5);
    state.counters["frame_p99_us"] = at(0.99);
    state.counters["frame_max_us"] = frameUs.back();
}
BENCHMARK(BM_CommitTenChangedKeys)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

// A busy frame: the same 10 keys written 100 times, then the one commit at its end.
void BM_HundredWritesOfTenKeysThenCommit(benchmark::State& state) {
    TempStore temp;
    if (temp.Store() == nullptr) {
        state.SkipWithError("cannot open the store");
        return;
    }
    quillow::SqlitePrefStore& store = *temp.Store();
    int64_t step = 0;
    for (auto _ : state) {
        for (int write = 0; write < 100; ++write) {
            WriteFrameKeys(store, ++step);
        }
        if (!store.Commit()) {
            state.SkipWithError("commit failed");
            break;
        }
    }
}
BENCHMARK(BM_HundredWritesOfTenKeysThenCommit)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

}  // namespace

namespace {

// Times `commits` end-of-frame commits made back to back, as the headless game makes them (the
// window makes at most 60 a second), and reports the spread of the frame's commit call, with the
// tail that the log's checkpoints used to cause, and the largest the log file at `log` grew.
template <typename Store>
void FrameCommits(benchmark::State& state, Store& store, const fs::path& log) {
    constexpr int64_t kCommits = 10000;
    const int64_t first = store.CommitCount();
    std::vector<double> callUs;
    callUs.reserve(kCommits * 2);
    uintmax_t logMax = 0;
    int64_t step = 0;
    while (store.CommitCount() - first < kCommits) {
        WriteFrameKeys(store, ++step);
        const auto start = std::chrono::steady_clock::now();
        const bool ok = store.CommitWithoutWaiting();
        callUs.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
        if (!ok) {
            state.SkipWithError(("commit failed: " + store.LastFailureText()).c_str());
            return;
        }
        std::error_code ec;
        const uintmax_t size = log.empty() ? 0 : fs::file_size(log, ec);
        if (!ec) {
            logMax = std::max(logMax, size);
        }
    }
    std::sort(callUs.begin(), callUs.end());
    auto at = [&](double q) { return callUs[static_cast<size_t>(q * (callUs.size() - 1))]; };
    state.counters["frames"] = static_cast<double>(callUs.size());
    state.counters["p50_us"] = at(0.5);
    state.counters["p999_us"] = at(0.999);
    state.counters["max_us"] = callUs.back();
    state.counters["log_max_kB"] = static_cast<double>(logMax) / 1024.0;
}

void BM_TenThousandFrameCommits(benchmark::State& state) {
    for (auto _ : state) {
        TempStore temp;
        if (temp.Store() == nullptr) {
            state.SkipWithError("cannot open the store");
            return;
        }
        FrameCommits(state, *temp.Store(), fs::path(temp.Store()->Path().string() + "-wal"));
    }
}
BENCHMARK(BM_TenThousandFrameCommits)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

// The same loop against the in-memory store: what this machine's scheduling alone puts into the
// maximum, for reading the one above.
void BM_TenThousandFrameCommitsInMemory(benchmark::State& state) {
    for (auto _ : state) {
        quillow::MemoryPrefStore store;
        FrameCommits(state, store, fs::path());
    }
}
BENCHMARK(BM_TenThousandFrameCommitsInMemory)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
