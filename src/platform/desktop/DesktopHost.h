#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/Clock.h"
#include "platform/DataFolder.h"
#include "platform/Engine.h"
#include "platform/Letterbox.h"
#include "platform/Platform.h"
#include "platform/Random.h"
#include "platform/SaveLock.h"
#include "platform/SqlitePrefStore.h"
#include "platform/desktop/CameraEffects.h"
#include "platform/desktop/CurlRemoteConfig.h"
#include "platform/desktop/DesktopAudio.h"
#include "platform/desktop/DesktopGame.h"
#include "platform/desktop/DesktopServices.h"
#include "platform/desktop/DesktopVideoPlayer.h"
#include "platform/desktop/QuitSignals.h"
#include "platform/desktop/SceneRenderer.h"
#include "platform/headless/FakeServices.h"

namespace quillow {

// The desktop back end: an SDL window showing the canvas letterboxed, the real wall clock, the
// player's data folder with the SQLite store, SDL audio and the desktop services. Open() builds
// it all; then either Run() plays until the window closes, or a test drives PumpEvents(), Step()
// and Draw() itself.
class DesktopHost {
  public:
    // The smallest window: the canvas drawn at 0.325 pixels a unit, where the smallest text the
    // game draws (40 units) is 13 pixels tall and reads with room to spare, and a control of 120
    // units is still 39 pixels across for a fingertip.
    static constexpr int kMinimumWidth = 351;
    static constexpr int kMinimumHeight = 624;

    explicit DesktopHost(DesktopGameOptions options);
    ~DesktopHost();
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // An error text when the data folder, its lock, the store or the window cannot be had. A save
    // another program holds is no error: the window plays on it without saving, and says so.
    std::optional<std::string> Open();

    Engine& engine() { return *engine_; }
    Platform& platform() { return platform_; }
    DesktopAudio& audio() { return *audio_; }
    SceneRenderer& renderer() { return *sceneRenderer_; }
    DesktopVideoPlayer& videos() { return *videos_; }
    SDL_Window* window() { return window_; }
    const std::filesystem::path& assetsDir() const { return assetsDir_; }

    // Handles every waiting SDL event; false once the player closed the window, the game asked to
    // quit or a signal did (see QuitSignals; the quit has then been delivered to the game).
    bool PumpEvents();
    void HandleEvent(const SDL_Event& event);
    // One game frame of `seconds`, without drawing.
    void Step(float seconds);
    // Draws the scene and presents it.
    void Draw();
    // Plays until the window is closed: poll events, map input, Frame(min(real dt, 1/3)), draw,
    // present, then wait for the frame's deadline (see PaceFrame) unless the present waited for
    // the display. Returns QuitStatus().
    int Run();
    // Delivers the quit (once) and gives the exit status: 0, or kExitSaveFailed, with the player
    // told why, when the store still holds changes it could not write.
    int QuitStatus();
    // Plays `frames` frames of 1/60 s unpaced, swiping across the field every two seconds through
    // the SDL event path.
    void Soak(int frames);
    // When the first frame of Soak was drawn.
    std::chrono::steady_clock::time_point firstSoakFrame() const { return firstSoakFrame_; }

    bool paused() const { return paused_; }
    // M: the game's sound off or back on, for this run.
    bool muted() const { return muted_; }
    void ToggleMute();
    // F11: the window fills the screen or goes back to its size.
    bool fullscreen() const { return fullscreen_; }
    void ToggleFullscreen();
    bool quitting() const { return quitting_; }
    // The window's letterbox in window coordinates (those of mouse events).
    Letterbox WindowLetterbox() const;
    // The canvas as the player sees it now, read back from the renderer.
    RgbImage CaptureCanvas();

    // Longest frame the game is ever given, so a stall never turns into a jump.
    static constexpr float kMaxFrameSeconds = 1.0f / 3.0f;
    // The frame rate Run keeps where the display does not set one: the rate the game's per-frame
    // rules were tuned at.
    static constexpr double kTargetFrameSeconds = 1.0 / 60.0;
    // How long the notice of a damaged save that was moved aside stays up.
    static constexpr double kRecoveredNoticeSeconds = 20.0;
    // What a window on a save another program holds tells the player, in a message box at the
    // start and on screen while it plays.
    static constexpr const char* kHeldSaveNotice =
        "Progress in this window is not saved: another Quillow is playing on the same save. Quit "
        "the other one and start again to keep your progress.";
    // True when this window plays on a save another program holds, and saves nothing.
    bool savesNothing() const { return store_ && store_->ReadOnly(); }

  private:
    void SetPaused(bool paused);
    void Quit();
    Vec2 WindowToCanvas(float x, float y) const;

    DesktopGameOptions options_;
    std::chrono::steady_clock::time_point firstSoakFrame_;
    std::filesystem::path assetsDir_;
    SystemClock clock_;
    Random random_;
    std::unique_ptr<DataFolder> files_;
    std::unique_ptr<SaveLock> saveLock_;
    std::unique_ptr<SqlitePrefStore> store_;
    std::unique_ptr<DesktopAudio> audio_;
    std::unique_ptr<EventLogFile> eventLog_;
    std::unique_ptr<LogEngineAnalytics> engineAnalytics_;
    std::unique_ptr<LogSocialAnalytics> socialAnalytics_;
    std::unique_ptr<LogAttributionAnalytics> attributionAnalytics_;
    std::unique_ptr<ReminderFile> notifications_;
    LogHaptics haptics_;
    XdgUrlOpener urlOpener_;
    DesktopShareSheet shareSheet_{urlOpener_};
    SdlClipboard clipboard_;
    DesktopAppStore appStore_{urlOpener_};
    SdlDeviceInfo deviceInfo_{nullptr};
    std::unique_ptr<FunctionScreenCapture> screenCapture_;
    std::unique_ptr<DesktopVideoPlayer> videos_;
    std::unique_ptr<CurlRemoteConfig> remoteConfig_;
    Platform platform_;
    std::unique_ptr<Engine> engine_;

    bool sdlStarted_ = false;
    SDL_Window* window_ = nullptr;
    bool pressOnScenery_ = false;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SceneRenderer> sceneRenderer_;
    std::unique_ptr<CameraEffects> effects_;
    std::unique_ptr<QuitSignals> quitSignals_;
    // How long the last Draw's present took.
    double presentSeconds_ = 0.0;
    bool paused_ = false;
    bool muted_ = false;
    bool fullscreen_ = false;
    bool quitting_ = false;
    bool quitDelivered_ = false;
    SDL_FingerID finger_ = 0;
    bool fingerDown_ = false;
};

}  // namespace quillow
