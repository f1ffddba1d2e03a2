/*
 * Times each box's launches and turns taps into a coin gift or a share offer. Update counts down
 * and raises launchPending, which is held until no other drone in All is flying; a tap hides the
 * box again through objectAnim. PressedBox fixes rewardCoins, and both reward methods pay from
 * that stored figure, so it has to run before them.
 */
#include "farm/Drone.h"

#include <spdlog/spdlog.h>

#include "analytics/AnalyticsManager.h"
#include "core/CoinSource.h"
#include "core/GameManager.h"
#include "core/NumberSystem.h"
#include "farm/MoveDrone.h"
#include "panels/MoveToCoinsTopPanel.h"
#include "panels/UIManager.h"
#include "platform/GameObject.h"
#include "platform/GameTime.h"
#include "platform/Platform.h"
#include "platform/Ui.h"
#include "services/Share.h"

namespace quillow {

namespace {

void OpenRewardPanel(double coins, CoinSource source) {
    if (GameManager::In != nullptr && GameManager::In->rewardPanel != nullptr) {
        GameManager::In->rewardPanel->OpenRewardPanel(coins, source);
    }
}

}  // namespace

void Drone::Awake() {
    if (boxType == Type::Coins) {
        In = this;
    }
    All.push_back(this);
}

bool Drone::Flying() const {
    return objectAnim != nullptr && objectAnim->activeSelf();
}

bool Drone::TapsBlocked() {
    if (UIManager::In != nullptr && UIManager::In->IsAnyPanelOpened()) {
        return true;
    }
    // Asks every drone, so a capture begun from a share box blocks taps on a coin box too.
    for (const Drone* drone : All) {
        if (drone->share != nullptr && drone->share->Capturing()) {
            return true;
        }
    }
    return false;
}

void Drone::Start() {
    if (objectAnim == nullptr) {
        throw std::logic_error("scene set-up: the drone \"" + gameObject->Path() +
                               "\" has no objectAnim");
    }
    auto* move = objectAnim->GetComponent<MoveDrone>();
    // A canvas of 2100 by 1050 gives 1000 by 500, less 75 in height: a flight area of 1000 by 425
    // either side of the origin.
    if (move != nullptr && GameManager::In != nullptr && GameManager::In->canvas != nullptr) {
        const Vec2 canvas = GameManager::In->canvas->size;
        move->FlightArea = Vec2{canvas.x / 2.1f, canvas.y / 2.1f} - Vec2{0.0f, 75.0f};
    }
    time = frequency;
}

void Drone::Update() {
    time -= Time().deltaTime;
    if (time <= 0.0f) {
        // The countdown restarts even if the launch has to wait. Launches don't queue: another one
        // coming due only sets the same flag again.
        time = frequency;
        // Showing a box that is already flying changes nothing.
        launchPending = !Flying();
    }
    if (!launchPending) {
        return;
    }
    // Drops the launch instead of leaving it pending; the timer raises it again next period and it
    // is dropped here again.
    if (boxType == Type::Share && platform().prefs->GetInt("SharedBefore") == 1) {
        launchPending = false;
        return;
    }
    // Returning keeps launchPending set, so the check repeats next frame.
    for (const Drone* other : All) {
        if (other != this && other->Flying()) {
            return;
        }
    }
    launchPending = false;
    objectAnim->SetActive(true);
}

void Drone::ShowAmounts() {
    AmountView::Rewrite(textFreeRewardCoins, rewardCoins);
    AmountView::Rewrite(textAdsRewardCoins, rewardCoins * 3.0);
}

void Drone::PressedBox() {
    if (GameManager::In == nullptr || TapsBlocked()) {
        return;
    }
    if (GameManager::In->panelDron != nullptr) {
        GameManager::In->panelDron->SetActive(true);
    }
    // At 2 coins a second the gift is 600, or 1800 after a video. A later harvest changes
    // offlineEarningsOneSecond but not this offer.
    rewardCoins = GameManager::In->offlineEarningsOneSecond * 300.0;
    if (textFreeRewardCoins != nullptr) {
        textFreeRewardCoins->text = NumberSystem::Output(rewardCoins);
    }
    if (textAdsRewardCoins != nullptr) {
        textAdsRewardCoins->text = NumberSystem::Output(rewardCoins * 3.0);
    }
    objectAnim->SetActive(false);
}

void Drone::PressedShare() {
    if (TapsBlocked()) {
        return;
    }
    if (share != nullptr) {
        share->OpenSharePanelWithDelay();
    }
    objectAnim->SetActive(false);
}

void Drone::GetAdsReward() {
    OpenRewardPanel(rewardCoins * 3.0, CoinSource::Videos);
    if (AnalyticsManager::In != nullptr) {
        AnalyticsManager::In->SendEvent(AnalyticsEvent::VideoDronCoins);
    }
}

void Drone::GetFreeReward() {
    OpenRewardPanel(rewardCoins, CoinSource::Bonuses);
}

void Drone::OnDestroy() {
    if (In == this) {
        In = nullptr;
    }
    // Update and TapsBlocked dereference every entry, so a destroyed drone must not stay listed.
    std::erase(All, this);
}

}  // namespace quillow
