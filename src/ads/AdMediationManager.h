#pragma once

#include <string>

#include "platform/Component.h"

namespace quillow {

class AudioSource;
struct AdError;

// The game's one contact with the advertising mediation service: starts it with the application
// key, forwards pause and resume, shows rewarded videos, and turns the service's events into
// calls on AdsManager. The music pauses while a video plays.
class AdMediationManager : public Behaviour<AdMediationManager> {
  public:
    static inline AdMediationManager* In = nullptr;
    static void ResetStatics() { In = nullptr; }

    AudioSource* musicAudioSource = nullptr;
    // A setting: 8 lower-case hexadecimal characters.
    std::string androidAppKey;

    void ShowRewardedVideo();
    void DisplayBanner();
    void HideBanner();
    void DestroyBanner();
    void LoadInterstitial();

    // The service's events, in the order they are subscribed.
    void RewardedVideoAdOpenedEvent();
    void RewardedVideoAdClosedEvent();
    void RewardedVideoAvailabilityChangedEvent(bool available);
    void RewardedVideoAdStartedEvent();
    void RewardedVideoAdEndedEvent();
    void RewardedVideoAdRewardedEvent(const std::string& placement);
    void RewardedVideoAdShowFailedEvent(const AdError& error);
    void OnBannerAdLoadedEvent();
    void OnBannerAdLoadFailedEvent(const AdError& error);

    // True for a key the service accepts: exactly 8 lower-case hexadecimal characters.
    static bool IsValidAppKey(const std::string& key);

    void Awake() override { In = this; }
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

  private:
    bool subscribed_ = false;
};

}  // namespace quillow
