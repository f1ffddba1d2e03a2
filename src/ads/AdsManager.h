#pragma once

#include <string>
#include <vector>

#include "ads/VideoType.h"
#include "platform/Component.h"

namespace quillow {

class Timer;
class UIGetBonusCoins;

// Starts every rewarded video for a stated purpose and, when the service reports how it ended,
// hands the reward to that purpose's consumer: the video amount when the reward is earned, the
// free amount (or nothing, for boosters and the time boost) when it is closed early or fails.
//
// Each request is answered once. A close without a reward waits `closeGraceSeconds` of unscaled
// time before taking the free path, so that a reward the service reports just after the close
// still takes the video path alone; an event for a request already answered is ignored and logged.
class AdsManager : public Behaviour<AdsManager> {
  public:
    // How a request ended, as far as the game is concerned.
    enum class Ending {
        Pending,     // nothing reported yet
        Closing,     // closed without a reward; the grace runs
        Watched,     // the reward was paid
        Closed,      // closed early; the free path was taken
        Failed,      // could not be shown; the free path was taken
        Superseded,  // a newer request took over before this one was answered
        Abandoned,   // its scene unloaded before it was answered
    };
    struct VideoRequest {
        VideoType purpose = VideoType::OfflineEarnings;
        Ending ending = Ending::Pending;
        // Events that arrived after the request was answered, in order.
        std::vector<std::string> ignoredEvents;
    };

    static inline AdsManager* In = nullptr;
    // Every request since the process started, oldest first; kept across world switches.
    static inline std::vector<VideoRequest> requests;
    static void ResetStatics() {
        In = nullptr;
        requests.clear();
    }

    UIGetBonusCoins* offlineEarnings = nullptr;
    UIGetBonusCoins* levelUp = nullptr;
    bool lookedVideo = false;
    Timer* selectedBooster = nullptr;
    VideoType currentVideoType = VideoType::OfflineEarnings;
    float closeGraceSeconds = 0.5f;

    // For controls: the purpose by name, case ignored; an unknown name requests nothing.
    void OnClick_ShowRewardedVideo(const std::string& videoType);
    void ShowRewardedVideo(VideoType videoType);

    void OnRewardedVideoWatched();
    void OnRewardedVideoClosed();
    void RewardedVideoAdShowFailed();

    static const char* EndingName(Ending ending);
    // True while the latest request is of this purpose and has not been answered yet.
    bool AwaitsAnswer(VideoType purpose);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    // The latest request of this scene while it still waits for its answer, or null.
    VideoRequest* OpenRequest();
    void Ignore(const char* event);
    void PayVideo();
    void PayFree();

    // Requests before this index belong to earlier scenes.
    size_t firstRequest_ = 0;
    bool closeReported_ = false;
    bool graceRunning_ = false;
    double graceEndsAt_ = 0.0;
};

}  // namespace quillow
