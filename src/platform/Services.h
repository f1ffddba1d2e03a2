#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace quillow {

// Audio sources by number; each has its own volume, mute and pause.
class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    virtual void PlayOneShot(int source, const std::string& clip, float volume) = 0;
    virtual void PlayLoop(int source, const std::string& clip, float volume) = 0;
    virtual void StopSource(int source) = 0;
    virtual void SetVolume(int source, float volume) = 0;
    virtual void SetMute(int source, bool mute) = 0;
    virtual void Pause(int source) = 0;
    virtual void Resume(int source) = 0;
};

// The error record of the advertising mediation service.
struct AdError {
    int32_t code = 0;
    std::string description;
};

// Advert kinds the mediation service is initialised with.
enum class AdUnit { RewardedVideo, Interstitial, Offerwall, Banner };

// Events of the advertising mediation service; delivered through the frame loop on the main
// thread, never inside the call that caused them.
struct AdEvents {
    std::function<void()> onRewardedVideoAdOpened;
    std::function<void()> onRewardedVideoAdClosed;
    std::function<void(bool available)> onRewardedVideoAvailabilityChanged;
    std::function<void()> onRewardedVideoAdStarted;
    std::function<void()> onRewardedVideoAdEnded;
    std::function<void(const std::string& placement)> onRewardedVideoAdRewarded;
    std::function<void(const AdError& error)> onRewardedVideoAdShowFailed;
    std::function<void()> onBannerAdLoaded;
    std::function<void(const AdError& error)> onBannerAdLoadFailed;
};

class AdMediation {
  public:
    virtual ~AdMediation() = default;
    virtual void Init(const std::string& appKey, const std::vector<AdUnit>& units) = 0;
    virtual void ValidateIntegration() = 0;
    // Replaces every handler at once (subscribing all events).
    virtual void SetEvents(AdEvents events) = 0;
    virtual bool IsRewardedVideoAvailable() const = 0;
    virtual void ShowRewardedVideo() = 0;
    virtual void DisplayBanner() = 0;
    virtual void HideBanner() = 0;
    virtual void DestroyBanner() = 0;
    virtual void LoadInterstitial() = 0;
    virtual void OnApplicationPause(bool paused) = 0;
    // Delivers queued events; the engine calls it once a frame.
    virtual void Pump() = 0;
};

class EngineAnalytics {
  public:
    virtual ~EngineAnalytics() = default;
    virtual void Initialize() = 0;
    virtual void LogEvent(const std::string& name) = 0;
    // Sends the events still queued; called before the game lets go of the service.
    virtual void Flush() = 0;
};

class SocialAnalyticsService {
  public:
    virtual ~SocialAnalyticsService() = default;
    virtual bool IsInitialized() const = 0;
    // The service may finish later than the call; `onInitialized` runs when it has.
    virtual void Initialize(std::function<void()> onInitialized) = 0;
    // Reports an application start.
    virtual void Activate() = 0;
    virtual void LogEvent(const std::string& name) = 0;
};

// Measures installs on its own once initialized; the game sends it no events.
class AttributionAnalyticsService {
  public:
    virtual ~AttributionAnalyticsService() = default;
    virtual void SetDeveloperKey(const std::string& devKey) = 0;
    virtual void SetAppId(const std::string& appId) = 0;
    // `callbackReceiver` names the scene object that takes the service's callbacks.
    virtual void Initialize(const std::string& devKey, const std::string& callbackReceiver) = 0;
};

class Notifications {
  public:
    virtual ~Notifications() = default;
    virtual void CancelAll() = 0;
    // `icon` is the large picture beside the texts; `smallIcon` is drawn tinted by `tint`.
    virtual void Schedule(double delaySeconds, const std::string& title, const std::string& body,
                          const std::string& icon, const std::string& smallIcon, Color tint) = 0;
};

class ShareSheet {
  public:
    virtual ~ShareSheet() = default;
    virtual void Share(const std::string& filePath, const std::string& subject,
                       const std::string& text) = 0;
};

// The system clipboard's text.
class Clipboard {
  public:
    virtual ~Clipboard() = default;
    // False when the system refused the text.
    virtual bool SetText(const std::string& text) = 0;
    // The text on the clipboard; empty when there is none.
    virtual std::string GetText() = 0;
};

enum class HapticKind { Light, Medium, Selection };
const char* HapticName(HapticKind kind);

class Haptics {
  public:
    virtual ~Haptics() = default;
    virtual void Play(HapticKind kind) = 0;
};

// Opens an address with the system's handler; the address is passed as one argument, never
// through a shell.
class UrlOpener {
  public:
    virtual ~UrlOpener() = default;
    virtual bool Open(const std::string& url) = 0;
};

// The application's identifier on the stores; a build setting.
inline constexpr const char* kApplicationId = "com.quillow.farm";

// The store the game is installed from: the game's identifier there, and its pages, given as
// store addresses ("market://details?id=...") or as the store's web addresses.
class AppStore {
  public:
    virtual ~AppStore() = default;
    virtual std::string ApplicationId() const = 0;
    virtual bool OpenPage(const std::string& address) = 0;
};

struct DeviceDescription {
    std::string operatingSystem;
    std::string model;
    int screenWidth = 1080;
    int screenHeight = 1920;
    int refreshRate = 60;
};

class DeviceInfo {
  public:
    virtual ~DeviceInfo() = default;
    virtual DeviceDescription Describe() const = 0;
};

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 3, rows top to bottom
};

class ScreenCapture {
  public:
    virtual ~ScreenCapture() = default;
    virtual RgbImage Capture() = 0;
};

// A screen capture served by a function (a back end draws its scene for it).
class FunctionScreenCapture : public ScreenCapture {
  public:
    explicit FunctionScreenCapture(std::function<RgbImage()> capture)
        : capture_(std::move(capture)) {}
    RgbImage Capture() override { return capture_ ? capture_() : RgbImage{}; }

  private:
    std::function<RgbImage()> capture_;
};

// The outcome of one fetch of the remote configuration document.
struct RemoteFetch {
    bool ok = false;
    std::string document;  // the text received, when ok
    std::string error;     // why there is no document, when not ok
};

// The remote configuration source: fetches the configuration document from the game's server.
// A fetch never blocks the frame loop; the caller polls Take() each frame until the outcome
// arrives (within the source's own time limit).
class RemoteConfigFetcher {
  public:
    virtual ~RemoteConfigFetcher() = default;
    // Starts a fetch; does nothing while one is already running.
    virtual void Start() = 0;
    // The outcome of the last fetch once it has ended, handed out once; nullopt while it runs or
    // when none was started.
    virtual std::optional<RemoteFetch> Take() = 0;
};

// PNG encoding and decoding of RGB pictures (8 bits a channel). Encoding gives an empty text for a
// picture whose pixels do not match its size; decoding reads any PNG (a palette, grey, 16 bits or
// an alpha channel, which it drops) up to 16384 pixels a side, and gives nothing for anything else.
std::string EncodePng(const RgbImage& image);
std::optional<RgbImage> DecodePng(const std::string& bytes);

}  // namespace quillow
