#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Services.h"

namespace quillow {

// Recording stand-ins for every platform service: they do nothing outside the process and keep a
// list of what they were asked, for tests and the scenario runner's dump.

class FakeAudio : public AudioOutput {
  public:
    struct Play {
        int source;
        std::string clip;
        float volume;
        bool loop;
    };
    std::vector<Play> plays;
    std::map<int, float> volumes;
    std::map<int, bool> muted;
    std::map<int, bool> paused;

    void PlayOneShot(int source, const std::string& clip, float volume) override {
        plays.push_back({source, clip, volume, false});
    }
    void PlayLoop(int source, const std::string& clip, float volume) override {
        plays.push_back({source, clip, volume, true});
    }
    void StopSource(int source) override { paused[source] = false; }
    void SetVolume(int source, float volume) override { volumes[source] = volume; }
    void SetMute(int source, bool mute) override { muted[source] = mute; }
    void Pause(int source) override { paused[source] = true; }
    void Resume(int source) override { paused[source] = false; }
};

// How a shown rewarded video ends.
enum class VideoOutcome { Watched, Closed, Failed, ClosedThenRewarded };

// The headless mediation service: each shown video plays out by `outcome`, its events delivered
// one a frame through Pump, starting on the frame after the show call (never inside it, nor later
// in the same frame).
class FakeAdMediation : public AdMediation {
  public:
    VideoOutcome outcome = VideoOutcome::Watched;
    bool available = true;
    std::vector<std::string> calls;      // every operation, in order
    std::vector<std::string> delivered;  // every event delivered, in order

    void Init(const std::string& appKey, const std::vector<AdUnit>& units) override;
    void ValidateIntegration() override { calls.push_back("ValidateIntegration"); }
    void SetEvents(AdEvents events) override {
        calls.push_back("SetEvents");
        events_ = std::move(events);
    }
    bool IsRewardedVideoAvailable() const override { return available; }
    void ShowRewardedVideo() override;
    // Delivers a banner load failure on the next pump (no game code loads banners).
    void FailBannerLoad(AdError error);
    void DisplayBanner() override { calls.push_back("DisplayBanner"); }
    void HideBanner() override { calls.push_back("HideBanner"); }
    void DestroyBanner() override { calls.push_back("DestroyBanner"); }
    void LoadInterstitial() override { calls.push_back("LoadInterstitial"); }
    void OnApplicationPause(bool paused) override { calls.push_back(paused ? "Pause" : "Resume"); }
    void Pump() override;
    bool HasPendingEvents() const { return !queue_.empty(); }

  private:
    struct Queued {
        std::string name;
        std::function<void()> call;
        // Pumps done when it was queued: it waits for a later frame's pump than the current one.
        uint64_t queuedAt;
    };
    void Push(const std::string& name, std::function<void()> call);
    std::deque<Queued> queue_;
    uint64_t pumps_ = 0;
    AdEvents events_;
};

class FakeEngineAnalytics : public EngineAnalytics {
  public:
    bool initialized = false;
    int flushes = 0;
    std::vector<std::string> events;
    void Initialize() override { initialized = true; }
    void LogEvent(const std::string& name) override { events.push_back(name); }
    void Flush() override { ++flushes; }
};

// Finishes initializing inside the call unless `holdInitialize` is set; then FinishInitialize
// completes it, as a slow service would.
class FakeSocialAnalytics : public SocialAnalyticsService {
  public:
    bool initialized = false;
    bool holdInitialize = false;
    int initializeCalls = 0;
    int activations = 0;
    std::vector<std::string> events;
    bool IsInitialized() const override { return initialized; }
    void Initialize(std::function<void()> onInitialized) override {
        ++initializeCalls;
        pending_.push_back(std::move(onInitialized));
        if (!holdInitialize) {
            FinishInitialize();
        }
    }
    void FinishInitialize() {
        initialized = true;
        auto pending = std::move(pending_);
        pending_.clear();
        for (auto& call : pending) {
            if (call) {
                call();
            }
        }
    }
    void Activate() override { ++activations; }
    void LogEvent(const std::string& name) override { events.push_back(name); }

  private:
    std::vector<std::function<void()>> pending_;
};

class FakeAttributionAnalytics : public AttributionAnalyticsService {
  public:
    // Every operation in order, with its arguments.
    std::vector<std::string> calls;
    void SetDeveloperKey(const std::string& devKey) override {
        calls.push_back("SetDeveloperKey " + devKey);
    }
    void SetAppId(const std::string& appId) override { calls.push_back("SetAppId " + appId); }
    void Initialize(const std::string& devKey, const std::string& callbackReceiver) override {
        calls.push_back("Initialize " + devKey + " " + callbackReceiver);
    }
};

// Keeps what a device would have pending, and every reminder ever scheduled.
class FakeNotifications : public Notifications {
  public:
    struct Scheduled {
        double delaySeconds;
        std::string title;
        std::string body;
        std::string icon;
        std::string smallIcon;
        Color tint;
        // When it would show, by `clock`; empty without one.
        std::string due;
    };
    // Stamps `due`; may stay null.
    const Clock* clock = nullptr;
    // Pending now: emptied by CancelAll.
    std::vector<Scheduled> scheduled;
    // Every Schedule call, oldest first, cancelled or not.
    std::vector<Scheduled> history;
    int cancelCount = 0;
    void CancelAll() override {
        ++cancelCount;
        scheduled.clear();
    }
    void Schedule(double delaySeconds, const std::string& title, const std::string& body,
                  const std::string& icon, const std::string& smallIcon, Color tint) override {
        Scheduled s{delaySeconds, title, body, icon, smallIcon, tint, {}};
        if (clock != nullptr) {
            s.due = clock->Now().AddSeconds(delaySeconds).ToIsoLocal();
        }
        scheduled.push_back(s);
        history.push_back(std::move(s));
    }
};

// A clipboard of the process's own; `refuse` makes the next writes fail as a system might.
class FakeClipboard : public Clipboard {
  public:
    std::string text;
    bool refuse = false;
    bool SetText(const std::string& value) override {
        if (refuse) {
            return false;
        }
        text = value;
        return true;
    }
    std::string GetText() override { return text; }
};

class FakeShareSheet : public ShareSheet {
  public:
    struct Shared {
        std::string filePath;
        std::string subject;
        std::string text;
    };
    std::vector<Shared> shared;
    void Share(const std::string& filePath, const std::string& subject,
               const std::string& text) override {
        shared.push_back({filePath, subject, text});
    }
};

class FakeHaptics : public Haptics {
  public:
    std::vector<HapticKind> played;
    void Play(HapticKind kind) override { played.push_back(kind); }
};

class FakeUrlOpener : public UrlOpener {
  public:
    std::vector<std::string> opened;
    bool Open(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
};

class FakeAppStore : public AppStore {
  public:
    std::string applicationId = kApplicationId;
    std::vector<std::string> opened;
    std::string ApplicationId() const override { return applicationId; }
    bool OpenPage(const std::string& address) override {
        opened.push_back(address);
        return true;
    }
};

class FakeDeviceInfo : public DeviceInfo {
  public:
    DeviceDescription description{"Headless", "Quillow test rig", 1080, 1920, 60};
    DeviceDescription Describe() const override { return description; }
};

// Captures a flat picture of the given size (the headless back end draws nothing), or what
// `source` draws when a tool sets it.
class FakeScreenCapture : public ScreenCapture {
  public:
    int width = 108;
    int height = 192;
    int captures = 0;
    std::function<RgbImage()> source;
    RgbImage Capture() override;
};

// The headless configuration server: serves `document` when it is set and fails with `failure`
// when it is not; the outcome is handed out `latencyPolls` polls after the fetch starts.
class FakeRemoteConfig : public RemoteConfigFetcher {
  public:
    std::optional<std::string> document;
    std::string failure = "no configuration server (headless)";
    int latencyPolls = 0;
    int fetches = 0;

    void Start() override;
    std::optional<RemoteFetch> Take() override;
    bool running() const { return running_; }

  private:
    bool running_ = false;
    int polls_ = 0;
};

}  // namespace quillow
