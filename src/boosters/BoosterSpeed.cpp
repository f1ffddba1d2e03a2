/*
 * Adds a tenth to SpeedBoost for the length of the effect, so 1 becomes 1.1, and plays fireworks
 * meanwhile.
 */
#include "boosters/BoosterSpeed.h"

#include "analytics/AnalyticsManager.h"
#include "core/GameManager.h"
#include "platform/GameObject.h"
#include "platform/Ui.h"

namespace quillow {

void BoosterSpeed::OnEffectStarted() {
    BoosterBase::OnEffectStarted();
    if (GameManager::In != nullptr) {
        GameManager::In->SpeedBoost += 0.1f;
    }
    if (fireworks != nullptr) {
        fireworks->gameObject->SetActive(true);
        fireworks->Play();
    }
    if (AnalyticsManager::In != nullptr) {
        AnalyticsManager::In->SendEvent(AnalyticsEvent::SpeedBooster_VideoWatched);
    }
}

void BoosterSpeed::OnEffectEnded() {
    BoosterFinish();
    // The amount must match the one added in OnEffectStarted, or SpeedBoost would drift a little
    // with each use.
    if (GameManager::In != nullptr) {
        GameManager::In->SpeedBoost -= 0.1f;
    }
    if (fireworks != nullptr) {
        fireworks->Stop();
    }
}

}  // namespace quillow
