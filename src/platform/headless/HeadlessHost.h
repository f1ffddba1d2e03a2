#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/Engine.h"
#include "platform/headless/FakeServices.h"

namespace quillow {

// The deterministic back end: a fixed frame time, a manual wall clock, input injected by object,
// and recording fakes for every service. It runs the whole game without a window.
class HeadlessHost {
  public:
    struct Options {
        float frameSeconds = 1.0f / 60.0f;
        uint64_t seed = 1;
        LocalTime start = LocalTime::FromUnixSeconds(1'800'000'000.0);
        // The store to use; an in-memory one when empty.
        std::unique_ptr<PrefStore> store;
        // The data folder; a path that is never written to when empty.
        std::filesystem::path dataDir;
    };

    HeadlessHost();
    explicit HeadlessHost(Options options);
    ~HeadlessHost();

    Engine& engine() { return *engine_; }
    Platform& platform() { return platform_; }
    PrefStore& prefs() { return *store_; }
    ManualClock& clock() { return clock_; }
    Random& random() { return random_; }
    float frameSeconds() const { return frameSeconds_; }
    void SetFrameSeconds(float s) { frameSeconds_ = s; }

    void Frame() { engine_->Frame(frameSeconds_); }
    void Frames(int count);
    // Whole frames covering `seconds` of game time at the fixed rate, rounded up.
    void RunSeconds(double seconds);
    static int FramesFor(double seconds, float frameSeconds);

    // Pointer input at an object's centre, dispatched on the next frame.
    void PointerDown(const GameObject& object);
    void PointerMove(const GameObject& object);
    void PointerUp(const GameObject& object);
    // Down and up on the object, then one frame.
    void Tap(const GameObject& object);

    // Application pause, the wall clock moves, application resume, one frame.
    void Background(double seconds);

    FakeAudio audio;
    FakeAdMediation ads;
    FakeEngineAnalytics engineAnalytics;
    FakeSocialAnalytics socialAnalytics;
    FakeAttributionAnalytics attributionAnalytics;
    FakeNotifications notifications;
    FakeShareSheet shareSheet;
    FakeClipboard clipboard;
    FakeHaptics haptics;
    FakeUrlOpener urlOpener;
    FakeAppStore appStore;
    FakeDeviceInfo deviceInfo;
    FakeScreenCapture screenCapture;
    FakeRemoteConfig remoteConfig;

  private:
    float frameSeconds_;
    ManualClock clock_;
    Random random_;
    std::unique_ptr<PrefStore> store_;
    DataFolder files_;
    Platform platform_;
    std::unique_ptr<Engine> engine_;
};

}  // namespace quillow
