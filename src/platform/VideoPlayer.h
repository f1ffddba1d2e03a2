#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Engine.h"
#include "platform/Letterbox.h"
#include "platform/Math.h"
#include "platform/Platform.h"
#include "platform/Random.h"
#include "platform/Services.h"

namespace quillow {

class ScenePainter;
class GameObject;
class Text;
class Image;

// The game's own rewarded videos, the same in the window and in the page: a built-in player that
// covers the screen with a short animated farm clip, a countdown and a close control. Watching to
// the end earns the reward; closing earlier does not. It is labelled as a Quillow video and shows
// no advertiser's content.
//
// Events queue as the clip plays and are delivered one a frame through Pump, never in the frame
// of the show call. While it shows, it takes every pointer and key event: the back end hands each
// one to it first, in canvas units.
class VideoPlayer : public AdMediation {
  public:
    struct Settings {
        // Length of the clip in seconds.
        float clipSeconds = 5.0f;
        // Share of show requests (0 to 1) that fail to show, to try the game's fallback by hand.
        float failShare = 0.0f;
    };

    // The settings file under the data folder.
    static std::filesystem::path SettingsFile(const std::filesystem::path& assetsDir);
    // Reads the settings file; QUILLOW_VIDEO_FAIL_SHARE in the environment overrides the failure
    // share. An error text names the file (or the variable) and the entry when a value is bad.
    static std::optional<std::string> LoadSettings(const std::filesystem::path& assetsDir,
                                                   Settings* settings);

    VideoPlayer(Settings settings, uint64_t seed);
    ~VideoPlayer() override;
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // --- the mediation service ---
    void Init(const std::string& appKey, const std::vector<AdUnit>& units) override;
    void ValidateIntegration() override;
    void SetEvents(AdEvents events) override { events_ = std::move(events); }
    bool IsRewardedVideoAvailable() const override { return true; }
    void ShowRewardedVideo() override;
    void DisplayBanner() override;
    void HideBanner() override;
    void DestroyBanner() override;
    void LoadInterstitial() override;
    void OnApplicationPause(bool paused) override;
    void Pump() override;
    // Delivers every event queued so far at once, in order, without waiting for frames. The host
    // calls it before the game pauses or quits, so a reward earned in the last frames reaches the
    // game while it can still be saved.
    void DeliverPending();

    // --- the screen ---
    bool showing() const { return showing_; }
    bool ended() const { return ended_; }
    float elapsed() const { return elapsed_; }
    // Plays the clip on by `seconds` of real time (nothing while no video shows).
    void Advance(float seconds);
    // Input while a video shows, each true when the video took it (false when nothing shows):
    // a pointer released over the close control, or Escape, closes the video; every other
    // pointer and key event is swallowed.
    bool PointerDown(Vec2 canvas);
    bool PointerMove(Vec2 canvas);
    bool PointerUp(Vec2 canvas);
    bool KeyDown(int key);
    bool KeyUp(int key);
    // Closes the video as the close control does.
    void Close();
    // Draws the video over the whole output; false when nothing shows.
    bool Draw(ScenePainter& painter, const Letterbox& box);
    // The close control's centre and half size on the canvas.
    static constexpr float kCloseX = 430.0f;
    static constexpr float kCloseY = 850.0f;
    static constexpr float kCloseHalf = 70.0f;

    bool HasPendingEvents() const { return !queue_.empty(); }

  private:
    struct Queued {
        std::string name;
        std::function<void()> call;
        uint64_t queuedAt;
    };
    void Push(const std::string& name, std::function<void()> call);
    void BuildClip();
    void UpdateClip();

    Settings settings_;
    Random random_;
    AdEvents events_;
    std::deque<Queued> queue_;
    uint64_t pumps_ = 0;
    bool showing_ = false;
    bool ended_ = false;
    float elapsed_ = 0.0f;

    // The clip is a small scene of its own, drawn by the same renderer as the game.
    Platform clipPlatform_;
    std::unique_ptr<Engine> clip_;
    GameObject* clouds_[2] = {nullptr, nullptr};
    Image* crops_[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    GameObject* farmer_ = nullptr;
    Image* progress_ = nullptr;
    Text* countdown_ = nullptr;
    Text* caption_ = nullptr;
    GameObject* coins_ = nullptr;
};

}  // namespace quillow
