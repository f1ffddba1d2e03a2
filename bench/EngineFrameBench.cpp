#include <benchmark/benchmark.h>

#include "platform/Engine.h"
#include "platform/Tween.h"
#include "platform/headless/HeadlessHost.h"

namespace quillow {
namespace {

// A component doing a typical small per-frame step.
struct Spinner : Behaviour<Spinner> {
    float angle = 0.0f;
    void Update() override { angle += Time().deltaTime * 90.0f; }
};

// One frame of a scene with 500 objects, each with one updating component and one running tween.
void BM_FrameOf500Objects(benchmark::State& state) {
    HeadlessHost host;
    host.engine().RegisterScene("S", [](Scene& s) {
        for (int i = 0; i < 500; ++i) {
            auto* o = s.CreateObject("O" + std::to_string(i));
            o->localPosition = {static_cast<float>(i % 25) * 40.0f,
                                static_cast<float>(i / 25) * 40.0f};
            o->AddComponent<Spinner>();
        }
    });
    host.engine().LoadScene("S");
    for (const auto& root : host.engine().scene()->roots()) {
        host.engine().tweens().LocalMove(root.get(), {0, 0}, 1e6f)->SetEase(Ease::Linear);
    }
    host.Frame();
    for (auto _ : state) {
        host.Frame();
    }
}
BENCHMARK(BM_FrameOf500Objects)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace quillow

BENCHMARK_MAIN();
