/*
 * Carries calls from the game to the platform's advertising service and events back. Outgoing
 * calls look the service up afresh and are dropped when there is none. Incoming events arrive
 * through handlers that Start registers; the reward, close and show-failure ones go on to
 * AdsManager if it exists, while opening and closing also pause and resume the music. OnDestroy
 * takes the handlers back.
 */
#include "ads/AdMediationManager.h"

#include <spdlog/spdlog.h>

#include "ads/AdsManager.h"
#include "platform/Platform.h"
#include "platform/Services.h"
#include "services/AudioSource.h"

namespace quillow {

namespace {
AdMediation* Service(const Component& c) {
    return c.platform().ads;
}
}  // namespace

bool AdMediationManager::IsValidAppKey(const std::string& key) {
    // Testing the length first also rejects an empty key, which the loop alone would accept.
    if (key.size() != 8) {
        return false;
    }
    for (char c : key) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

void AdMediationManager::Start() {
    AdMediation* service = Service(*this);
    // Leaving here keeps subscribed_ false and schedules no interstitial, so OnDestroy has nothing
    // to undo.
    if (service == nullptr) {
        spdlog::error("no advertising mediation service: rewarded videos cannot be shown");
        return;
    }
    service->Init(androidAppKey,
                  {AdUnit::RewardedVideo, AdUnit::Interstitial, AdUnit::Offerwall, AdUnit::Banner});
    service->ValidateIntegration();
    // Each handler captures this, so the set may stay registered only as long as the component
    // lives.
    AdEvents events;
    events.onRewardedVideoAdOpened = [this] { RewardedVideoAdOpenedEvent(); };
    events.onRewardedVideoAdClosed = [this] { RewardedVideoAdClosedEvent(); };
    events.onRewardedVideoAvailabilityChanged = [this](bool available) {
        RewardedVideoAvailabilityChangedEvent(available);
    };
    events.onRewardedVideoAdStarted = [this] { RewardedVideoAdStartedEvent(); };
    events.onRewardedVideoAdEnded = [this] { RewardedVideoAdEndedEvent(); };
    events.onRewardedVideoAdRewarded = [this](const std::string& placement) {
        RewardedVideoAdRewardedEvent(placement);
    };
    events.onRewardedVideoAdShowFailed = [this](const AdError& error) {
        RewardedVideoAdShowFailedEvent(error);
    };
    events.onBannerAdLoaded = [this] { OnBannerAdLoadedEvent(); };
    events.onBannerAdLoadFailed = [this](const AdError& error) {
        OnBannerAdLoadFailedEvent(error);
    };
    service->SetEvents(std::move(events));
    subscribed_ = true;
    // The first interstitial is requested through a delayed call, after the handlers are in place.
    Invoke("LoadInterstitial", 5.0f, [this] { LoadInterstitial(); });
}

void AdMediationManager::ShowRewardedVideo() {
    if (AdMediation* service = Service(*this)) {
        service->ShowRewardedVideo();
    }
}

void AdMediationManager::DisplayBanner() {
    if (AdMediation* service = Service(*this)) {
        service->DisplayBanner();
    }
}

void AdMediationManager::HideBanner() {
    if (AdMediation* service = Service(*this)) {
        service->HideBanner();
    }
}

void AdMediationManager::DestroyBanner() {
    if (AdMediation* service = Service(*this)) {
        service->DestroyBanner();
    }
}

void AdMediationManager::LoadInterstitial() {
    if (AdMediation* service = Service(*this)) {
        service->LoadInterstitial();
    }
}

void AdMediationManager::OnApplicationPause(bool paused) {
    if (AdMediation* service = Service(*this)) {
        service->OnApplicationPause(paused);
    }
}

void AdMediationManager::RewardedVideoAdOpenedEvent() {
    if (musicAudioSource != nullptr) {
        musicAudioSource->Pause();
    }
}

// AdsManager hears of the close first, then the music returns. Play is the fallback for a source
// that UnPause leaves silent.
void AdMediationManager::RewardedVideoAdClosedEvent() {
    if (AdsManager::In != nullptr) {
        AdsManager::In->OnRewardedVideoClosed();
    }
    if (musicAudioSource != nullptr) {
        musicAudioSource->SetMute(false);
        musicAudioSource->UnPause();
        if (!musicAudioSource->isPlaying()) {
            musicAudioSource->Play();
        }
    }
}

// Availability is not recorded, so ShowRewardedVideo asks the service whatever was last reported
// here.
void AdMediationManager::RewardedVideoAvailabilityChangedEvent(bool /*available*/) {}

void AdMediationManager::RewardedVideoAdStartedEvent() {
    spdlog::debug("RewardedVideoAdStartedEvent------------------------");
}

void AdMediationManager::RewardedVideoAdEndedEvent() {}

// The placement is not needed: AdsManager pays by the purpose it stored when the video was
// requested.
void AdMediationManager::RewardedVideoAdRewardedEvent(const std::string& /*placement*/) {
    if (AdsManager::In != nullptr) {
        AdsManager::In->OnRewardedVideoWatched();
    }
}

// The error's details are dropped, since each failure leads to the same free path in AdsManager.
void AdMediationManager::RewardedVideoAdShowFailedEvent(const AdError& /*error*/) {
    if (AdsManager::In != nullptr) {
        AdsManager::In->RewardedVideoAdShowFailed();
    }
}

void AdMediationManager::OnBannerAdLoadedEvent() {
    spdlog::debug("OnBannerAdLoadedEvent------------------------");
}

void AdMediationManager::OnBannerAdLoadFailedEvent(const AdError& error) {
    spdlog::debug("OnBannerAdLoadFailedEvent------{}------{}------------", error.code,
                  error.description);
}

void AdMediationManager::OnDestroy() {
    // The service outlives the scene; its handlers must not reach this destroyed component.
    if (subscribed_) {
        if (AdMediation* service = Service(*this)) {
            service->SetEvents({});
        }
    }
    // Another instance's Awake may already have taken over In; clearing it unconditionally would
    // cut that one off.
    if (In == this) {
        In = nullptr;
    }
}

}  // namespace quillow
