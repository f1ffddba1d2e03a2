/*
 * Runs the truck's speed effect: the start and end methods mirror each other, switching the
 * fireworks, the game's speed and the wheel animation on and then off. The parts are optional and
 * tested one by one, so a missing one does not hold back the rest.
 */
#include "boosters/BoosterTruckSpeed.h"

#include "analytics/AnalyticsManager.h"
#include "core/GameManager.h"
#include "platform/GameObject.h"
#include "platform/Ui.h"

namespace quillow {

void BoosterTruckSpeed::OnEffectStarted() {
    BoosterBase::OnEffectStarted();
    if (fireworks != nullptr) {
        fireworks->gameObject->SetActive(true);
        fireworks->Play();
    }
    if (AnalyticsManager::In != nullptr) {
        AnalyticsManager::In->SendEvent(AnalyticsEvent::VideoBoosterUsedTruckDeliveryTime);
    }
    if (GameManager::In != nullptr) {
        GameManager::In->SpeedBoost = 2.0f;
    }
    if (carWheelsAnim != nullptr) {
        // The wheels' Image sits on the animator's object and is switched together with it, here
        // on and in OnEffectEnded off.
        if (auto* image = carWheelsAnim->gameObject->GetComponent<Image>()) {
            image->SetEnabled(true);
        }
        carWheelsAnim->SetEnabled(true);
    }
}

void BoosterTruckSpeed::OnEffectEnded() {
    BoosterFinish();
    if (fireworks != nullptr) {
        fireworks->Stop();
    }
    if (GameManager::In != nullptr) {
        GameManager::In->SpeedBoost = 1.0f;
    }
    if (carWheelsAnim != nullptr) {
        if (auto* image = carWheelsAnim->gameObject->GetComponent<Image>()) {
            image->SetEnabled(false);
        }
        carWheelsAnim->SetEnabled(false);
    }
}

}  // namespace quillow
