/*
 * Adds one unit to ProfitBoost at the effect's start and takes it off at the end; the base class
 * does the counting and the finish.
 */
#include "boosters/BoosterProfit.h"

#include "analytics/AnalyticsManager.h"
#include "core/GameManager.h"
#include "platform/GameObject.h"
#include "platform/Ui.h"

namespace quillow {

void BoosterProfit::OnEffectStarted() {
    BoosterBase::OnEffectStarted();
    if (GameManager::In != nullptr) {
        GameManager::In->ProfitBoost += 1.0;
    }
    if (fireworks != nullptr) {
        // The object is activated before Play and is not deactivated at the end, where the
        // particles are just stopped.
        fireworks->gameObject->SetActive(true);
        fireworks->Play();
    }
    if (AnalyticsManager::In != nullptr) {
        AnalyticsManager::In->SendEvent(AnalyticsEvent::ProfitBooster_VideoWatched);
    }
}

void BoosterProfit::OnEffectEnded() {
    BoosterFinish();
    if (GameManager::In != nullptr) {
        GameManager::In->ProfitBoost -= 1.0;
    }
    if (fireworks != nullptr) {
        fireworks->Stop();
    }
}

}  // namespace quillow
