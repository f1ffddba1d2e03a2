#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Clock.h"
#include "platform/DataFolder.h"
#include "platform/Engine.h"
#include "platform/Letterbox.h"
#include "platform/Platform.h"
#include "platform/PrefStore.h"
#include "platform/Random.h"
#include "platform/VideoPlayer.h"
#include "platform/web/WebPainter.h"
#include "platform/web/WebServices.h"

namespace quillow {

// The browser back end: the page's canvas letterboxed to the portrait canvas, the real wall
// clock, the game data preloaded at /data, the save in the browser's storage, and the page's
// sound and services. Open() builds it all; Start() hands the frames to the browser, which calls
// Frame() once per display refresh (requestAnimationFrame) from then on.
class WebHost {
  public:
    struct Options {
        // The game's read-only data (art, scene values), preloaded into the in-memory files.
        std::filesystem::path assetsDir = "/data";
        uint64_t seed = 0;  // 0 = from the time
    };

    explicit WebHost(Options options);
    ~WebHost();
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    // An error text when the data or the save cannot be had.
    std::optional<std::string> Open();
    Engine& engine() { return *engine_; }
    WebPainter& painter() { return *painter_; }
    VideoPlayer& videos() { return *videos_; }
    // Plays from now on: the browser calls Frame() at its refresh rate. Never returns control to
    // a caller that waits for it; the page lives on until it is closed.
    void Start();

    // One refresh: queued input, the game's frame for the time since the last, the drawing.
    void Frame();

    // --- from the page (src/platform/web/js, web/index.html) ---
    // kind 0 down, 1 move, 2 up; x, y in the canvas element's backing pixels.
    void Pointer(int kind, float x, float y);
    void Key(int key);
    void Visibility(bool hidden);
    void PageClosing();
    // The page's size in backing pixels changed.
    void Resize(int width, int height);

    // The rectangle of the shown object named `name` in backing pixels (x, y of its top left,
    // width, height); nothing when there is no such object shown.
    std::optional<std::array<float, 4>> Find(const std::string& name) const;
    // The stored value under `key` as text; nothing when the save has no such key.
    std::optional<std::string> Pref(const std::string& key) const;

    // The work of recent frames (game and drawing), for the page's frame-time overlay.
    struct FrameStats {
        double frames = 0;
        double firstFrameMs = -1;  // when the first frame was drawn, in ms since navigation
        double lastMs = 0;
        double averageMs = 0;  // of the last kStatFrames frames
        double p95Ms = 0;
    };
    FrameStats Stats() const;

    static constexpr float kMaxFrameSeconds = 1.0f / 3.0f;
    static constexpr int kStatFrames = 240;

  private:
    void SetPaused(bool paused);
    void Quit();
    Letterbox PageLetterbox() const;

    Options options_;
    SystemClock clock_;
    Random random_;
    std::unique_ptr<DataFolder> files_;
    std::unique_ptr<PrefStore> store_;
    std::unique_ptr<FunctionScreenCapture> screenCapture_;
    std::unique_ptr<WebServices> services_;
    Platform platform_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<VideoPlayer> videos_;
    std::unique_ptr<WebPainter> painter_;

    int width_ = 540, height_ = 960;
    double lastFrameAt_ = -1.0;
    bool paused_ = false;
    bool strokeOnScenery_ = false;
    bool quitDelivered_ = false;
    std::array<double, kStatFrames> frameMs_{};
    int64_t frames_ = 0;
    double firstFrameMs_ = -1.0;
};

}  // namespace quillow
