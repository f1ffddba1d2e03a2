/*
 * Raises GrowBoost when the effect starts and lowers it when it ends, with fireworks and an
 * analytics event alongside.
 */
#include "boosters/BoosterGrow.h"

#include "analytics/AnalyticsManager.h"
#include "core/GameManager.h"
#include "platform/GameObject.h"
#include "platform/Ui.h"

namespace quillow {

void BoosterGrow::OnEffectStarted() {
    BoosterBase::OnEffectStarted();
    if (GameManager::In != nullptr) {
        GameManager::In->GrowBoost += 1.0f;
    }
    if (fireworks != nullptr) {
        fireworks->gameObject->SetActive(true);
        fireworks->Play();
    }
    if (AnalyticsManager::In != nullptr) {
        AnalyticsManager::In->SendEvent(AnalyticsEvent::GrowBooster_VideoWatched);
    }
}

void BoosterGrow::OnEffectEnded() {
    BoosterFinish();
    if (GameManager::In != nullptr) {
        // Subtracts the same amount that was added instead of setting a fixed value, so other
        // changes made to GrowBoost meanwhile are kept.
        GameManager::In->GrowBoost -= 1.0f;
    }
    if (fireworks != nullptr) {
        fireworks->Stop();
    }
}

}  // namespace quillow
