/*
 * Follows a rewarded video request from its start to its answer and pays out accordingly. A
 * request leaves Pending as Watched, Failed or Closing; during Closing a late reward still makes
 * it Watched, and otherwise Update ends it as Closed when the grace is over. The event methods
 * find their request through OpenRequest, which returns null for answered requests and those of
 * earlier scenes, so a repeated event pays nothing. PayVideo and PayFree choose the consumer by
 * currentVideoType, set with the request.
 */
#include "ads/AdsManager.h"

#include <spdlog/spdlog.h>

#include <stdexcept>

#include "ads/AdMediationManager.h"
#include "analytics/AnalyticsManager.h"
#include "boosters/Timer.h"
#include "core/CoinSource.h"
#include "core/GameManager.h"
#include "farm/Drone.h"
#include "panels/MoveToCoinsTopPanel.h"
#include "panels/UIGetBonusCoins.h"
#include "persistence/TimeBoostOffline.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/GameTime.h"
#include "services/SoundManager.h"
#include "services/StatisticsManager.h"

namespace quillow {

namespace {

void Send(AnalyticsEvent e) {
    if (AnalyticsManager::In != nullptr) {
        AnalyticsManager::In->SendEvent(e);
    }
}

void OpenRewardPanel(double coins, CoinSource source) {
    if (GameManager::In != nullptr && GameManager::In->rewardPanel != nullptr) {
        GameManager::In->rewardPanel->OpenRewardPanel(coins, source);
    }
}

// Deactivates the panel without destroying it, so PayVideo can still read its AdsCoins afterwards
// for the statistics.
void Hide(UIGetBonusCoins* panel) {
    if (panel != nullptr) {
        panel->gameObject->SetActive(false);
    }
}

void HideDronePanel() {
    if (GameManager::In != nullptr && GameManager::In->panelDron != nullptr) {
        GameManager::In->panelDron->SetActive(false);
    }
}

}  // namespace

const char* AdsManager::EndingName(Ending ending) {
    switch (ending) {
        case Ending::Pending:
            return "pending";
        case Ending::Closing:
            return "closing";
        case Ending::Watched:
            return "watched";
        case Ending::Closed:
            return "closed";
        case Ending::Failed:
            return "failed";
        case Ending::Superseded:
            return "superseded";
        case Ending::Abandoned:
            return "abandoned";
    }
    return "";
}

void AdsManager::OnClick_ShowRewardedVideo(const std::string& videoType) {
    const auto parsed = ParseVideoType(videoType);
    if (!parsed) {
        spdlog::warn("no video purpose is named \"{}\"; no video requested", videoType);
        return;
    }
    ShowRewardedVideo(*parsed);
}

void AdsManager::ShowRewardedVideo(VideoType videoType) {
    // Only the newest entry can be answered, so the older one is settled here, without any
    // payment.
    if (VideoRequest* open = OpenRequest()) {
        open->ending = Ending::Superseded;
    }
    // A deadline left over from the superseded request would make Update close the new one early
    // and pay its free amount.
    graceRunning_ = false;
    closeReported_ = false;
    currentVideoType = videoType;
    // The entry is added before the service is called, so an event reported from inside that call
    // already finds an open request.
    requests.push_back(VideoRequest{videoType, Ending::Pending, {}});
    if (AdMediationManager::In == nullptr) {
        throw std::logic_error(
            "scene set-up: a rewarded video was requested with no AdMediationManager");
    }
    AdMediationManager::In->ShowRewardedVideo();
}

void AdsManager::Awake() {
    In = this;
    // The list is static and outlives scenes. With 3 entries from earlier scenes this becomes 3,
    // and OpenRequest returns null until a fourth is added.
    firstRequest_ = requests.size();
}

// Stays true during the grace after a close, since a Closing request is still open.
bool AdsManager::AwaitsAnswer(VideoType purpose) {
    const VideoRequest* open = OpenRequest();
    return open != nullptr && open->purpose == purpose;
}

// The pointer leads into the vector, so it must not be used after another request is pushed.
AdsManager::VideoRequest* AdsManager::OpenRequest() {
    if (requests.size() <= firstRequest_) {
        return nullptr;
    }
    VideoRequest& last = requests.back();
    return last.ending == Ending::Pending || last.ending == Ending::Closing ? &last : nullptr;
}

void AdsManager::Ignore(const char* event) {
    spdlog::info("rewarded video: {} ignored, the request was already answered", event);
    // Without a request of this scene the event is only logged; the last entry, if any, belongs to
    // an earlier scene.
    if (requests.size() > firstRequest_) {
        requests.back().ignoredEvents.emplace_back(event);
    }
}

void AdsManager::OnRewardedVideoWatched() {
    VideoRequest* request = OpenRequest();
    if (request == nullptr) {
        Ignore("rewarded");
        return;
    }
    // The request is settled before anything is paid, so code reached from PayVideo no longer sees
    // it as open.
    request->ending = Ending::Watched;
    graceRunning_ = false;
    // After the close the flag would outlive this video and swallow the next one's early close.
    lookedVideo = !closeReported_;
    if (SoundManager::Instance != nullptr) {
        SoundManager::Instance->PlaySound(Sounds::OnVideoWatched);
    }
    Send(AnalyticsEvent::VideoTotal);
    PayVideo();
}

void AdsManager::OnRewardedVideoClosed() {
    // A close that follows a reward ends here. Using up the flag keeps this normal close out of
    // ignoredEvents and lets the next video's close count.
    if (lookedVideo) {
        lookedVideo = false;
        return;
    }
    VideoRequest* request = OpenRequest();
    // A second close during the grace is ignored, so it cannot push the deadline back.
    if (request == nullptr || request->ending == Ending::Closing) {
        Ignore("closed");
        return;
    }
    request->ending = Ending::Closing;
    closeReported_ = true;
    graceRunning_ = true;
    // With the default 0.5, a close at 10.0 takes the free path in the first Update at or after
    // 10.5, even if scaled game time stands still.
    graceEndsAt_ = Time().unscaledTime + closeGraceSeconds;
}

// A failure pays at once, with no grace.
void AdsManager::RewardedVideoAdShowFailed() {
    VideoRequest* request = OpenRequest();
    if (request == nullptr) {
        Ignore("show failed");
        return;
    }
    request->ending = Ending::Failed;
    graceRunning_ = false;
    PayFree();
}

void AdsManager::Update() {
    if (!graceRunning_ || Time().unscaledTime < graceEndsAt_) {
        return;
    }
    graceRunning_ = false;
    if (VideoRequest* request = OpenRequest()) {
        request->ending = Ending::Closed;
        PayFree();
    }
}

// An absent consumer is skipped, and the request still counts as Watched. Amounts are read from
// the panels now, at payment, not when the video was requested.
void AdsManager::PayVideo() {
    switch (currentVideoType) {
        case VideoType::OfflineEarnings:
            if (offlineEarnings != nullptr) {
                OpenRewardPanel(offlineEarnings->AdsCoins, CoinSource::Videos);
                Hide(offlineEarnings);
                Send(AnalyticsEvent::OfflineEarningsVideoWatched);
                if (StatisticsManager::Instance != nullptr) {
                    StatisticsManager::Instance->Increase("Offline Earningns",
                                                          offlineEarnings->AdsCoins);
                }
            }
            break;
        case VideoType::LevelUp:
            if (levelUp != nullptr) {
                OpenRewardPanel(levelUp->AdsCoins, CoinSource::Videos);
                Hide(levelUp);
                Send(AnalyticsEvent::LevelUpVideoWatched);
            }
            break;
        case VideoType::ReloadBoosters:
            // This activates the timer selected at the time of payment, so the selection must
            // still stand when the reward arrives.
            if (selectedBooster != nullptr) {
                selectedBooster->OnClick_Activate();
            }
            break;
        case VideoType::Drone:
            if (Drone::In != nullptr) {
                Drone::In->GetAdsReward();
            }
            HideDronePanel();
            break;
        case VideoType::TimeBoostOffline:
            if (TimeBoostOffline::In != nullptr) {
                TimeBoostOffline::In->OnVideoWatched();
            }
            break;
    }
}

// The coins are booked as Offline or Bonuses here, where PayVideo books both as Videos.
void AdsManager::PayFree() {
    switch (currentVideoType) {
        case VideoType::OfflineEarnings:
            if (offlineEarnings != nullptr) {
                OpenRewardPanel(offlineEarnings->FreeCoins, CoinSource::Offline);
                Hide(offlineEarnings);
            }
            break;
        case VideoType::LevelUp:
            if (levelUp != nullptr) {
                OpenRewardPanel(levelUp->FreeCoins, CoinSource::Bonuses);
                Hide(levelUp);
            }
            break;
        case VideoType::Drone:
            if (Drone::In != nullptr) {
                Drone::In->GetFreeReward();
            }
            HideDronePanel();
            break;
        // Named explicitly instead of using a default, so a compiler that checks enum switches can
        // point out a purpose added later.
        case VideoType::ReloadBoosters:
        case VideoType::TimeBoostOffline:
            break;
    }
}

void AdsManager::OnDestroy() {
    // The entry stays in the static list after this component is gone, so it must not be left
    // looking unanswered.
    if (VideoRequest* open = OpenRequest()) {
        open->ending = Ending::Abandoned;
    }
    if (In == this) {
        In = nullptr;
    }
}

}  // namespace quillow
