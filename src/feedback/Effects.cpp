/*
 * Shows and plays a particle effect, then a routine stops and hides it five seconds later.
 */
#include "feedback/Effects.h"

#include "platform/GameObject.h"
#include "platform/Ui.h"

namespace quillow {

void Effects::PlayCoinEffect() {
    if (coinEffect == nullptr) {
        return;
    }
    coinEffect->gameObject->SetActive(true);
    coinEffect->Play();
    StartRoutine(StopAfterFiveSeconds());
}

Routine Effects::StopAfterFiveSeconds() {
    co_await WaitForSeconds(5.0);
    coinEffect->Stop();
    coinEffect->gameObject->SetActive(false);
}

void Effects::OnDestroy() {
    // A newer instance may have taken over In through Awake; it must stay registered.
    if (In == this) {
        In = nullptr;
    }
}

}  // namespace quillow
