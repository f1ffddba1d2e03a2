/*
 * Builds an engine on fakes, a manual clock and a seeded random source, so that a run can be
 * stepped frame by frame in code. The constructor fills platform_ with pointers to the host's own
 * members and hands it to the engine. Pointer calls only queue input, which waits for the next
 * Frame().
 */
#include "platform/headless/HeadlessHost.h"

#include <cmath>

namespace quillow {

HeadlessHost::HeadlessHost() : HeadlessHost(Options{}) {}

HeadlessHost::HeadlessHost(Options options)
    : frameSeconds_(options.frameSeconds),
      clock_(options.start),
      random_(options.seed),
      store_(options.store ? std::move(options.store) : std::make_unique<MemoryPrefStore>()),
      files_(options.dataDir.empty() ? std::filesystem::path("/nonexistent/quillow-headless")
                                     : options.dataDir) {
    platform_.clock = &clock_;
    platform_.random = &random_;
    platform_.prefs = store_.get();
    platform_.files = &files_;
    platform_.audio = &audio;
    platform_.ads = &ads;
    platform_.engineAnalytics = &engineAnalytics;
    platform_.socialAnalytics = &socialAnalytics;
    platform_.attributionAnalytics = &attributionAnalytics;
    platform_.notifications = &notifications;
    notifications.clock = &clock_;
    // The engine's own service starts with the engine, before any game code runs.
    engineAnalytics.Initialize();
    platform_.shareSheet = &shareSheet;
    platform_.clipboard = &clipboard;
    platform_.haptics = &haptics;
    platform_.urlOpener = &urlOpener;
    platform_.appStore = &appStore;
    platform_.deviceInfo = &deviceInfo;
    platform_.screenCapture = &screenCapture;
    platform_.remoteConfig = &remoteConfig;
    // Built last, once platform_ holds the pointers the engine is given.
    engine_ = std::make_unique<Engine>(platform_);
}

HeadlessHost::~HeadlessHost() {
    // The engine goes first, while the clock, store and fakes that platform_ points at still
    // exist.
    engine_.reset();
}

// At 1/60 s a frame, 0.5 s gives 30 frames and 0.51 s gives 30.6, rounded up to 31. frameSeconds
// must not be zero.
int HeadlessHost::FramesFor(double seconds, float frameSeconds) {
    if (seconds <= 0.0) {
        return 0;
    }
    // A tiny tolerance keeps 1.0 s at 1/60 s from becoming 61 frames through rounding noise.
    return static_cast<int>(std::ceil(seconds / frameSeconds - 1e-6));
}

void HeadlessHost::Frames(int count) {
    for (int i = 0; i < count; ++i) {
        Frame();
    }
}

void HeadlessHost::RunSeconds(double seconds) {
    Frames(FramesFor(seconds, frameSeconds_));
}

void HeadlessHost::PointerDown(const GameObject& object) {
    engine_->input().QueuePointerDown(object.position());
}

void HeadlessHost::PointerMove(const GameObject& object) {
    engine_->input().QueuePointerMove(object.position());
}

void HeadlessHost::PointerUp(const GameObject& object) {
    engine_->input().QueuePointerUp(object.position());
}

// Both events are queued before the single frame, so the engine gets the press and the release
// together.
void HeadlessHost::Tap(const GameObject& object) {
    PointerDown(object);
    PointerUp(object);
    Frame();
}

void HeadlessHost::Background(double seconds) {
    engine_->ApplicationPause(true);
    // Moved between the two calls, so the engine resumes at a wall time `seconds` later than it
    // paused.
    clock_.Advance(seconds);
    engine_->ApplicationPause(false);
    Frame();
}

}  // namespace quillow
