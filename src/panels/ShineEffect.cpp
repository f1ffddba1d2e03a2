#include "panels/ShineEffect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/Easing.h"
#include "platform/GameObject.h"
#include "platform/Tween.h"
#include "platform/Ui.h"

namespace quillow {

void ShineEffect::RemapReferences(const CloneMap& map) {
    map.Remap(shine);
}

void ShineStreak::RemapReferences(const CloneMap& map) {
    map.Remap(image);
}

void ShineEffect::startShine() {
    shouldPlayEffect = true;
    // As on the host the game was made for, a hidden control runs no routine.
    if (gameObject->activeInHierarchy()) {
        StartRoutine(ShineRoutine());
    }
}

void ShineEffect::stopShine() {
    shouldPlayEffect = false;
    isPlaying = false;
}

void ShineEffect::CacheRest() {
    if (!cached_ && shine != nullptr) {
        cached_ = true;
        cachedXPos = shine->localPosition.x;
    }
}

void ShineEffect::Start() {
    CacheRest();
}

void ShineEffect::OnEnable() {
    if (startOnEnable) {
        // A sweep can begin before the first frame; it starts from where the scene put the streak.
        CacheRest();
        startShine();
    }
}

void ShineEffect::OnDisable() {
    if (!startOnEnable) {
        return;
    }
    stopShine();
    // The routine ends with the hidden control; its sweep must not leave the streak half way.
    if (shine != nullptr) {
        Tweens().KillTarget(shine);
        shine->localPosition.x = cachedXPos;
    }
}

Routine ShineEffect::ShineRoutine() {
    if (isPlaying) {
        co_return;
    }
    isPlaying = true;
    while (true) {
        if (shouldPlayEffect && shine != nullptr) {
            GameObject* streak = shine;
            auto get = [streak] { return streak->localPosition.x; };
            auto set = [streak](float x) { streak->localPosition.x = x; };
            TweenPtr sweep = Tweens().Float(streak, get, set, -streak->localPosition.x, duration);
            sweep->SetEase(Ease::Linear);
            co_await WaitForTween(sweep);
            TweenPtr back = Tweens().Float(streak, get, set, cachedXPos, 0.0f);
            back->SetEase(Ease::Linear);
            co_await WaitForSeconds(periodicity);
        } else {
            co_await NextFrame();
        }
    }
}

float ShineStreak::AlphaAt(float x) const {
    if (!(reach > 0.0f)) {
        return 0.0f;
    }
    const float t = std::clamp((x + reach) / (2.0f * reach), 0.0f, 1.0f);
    return peakAlpha * std::sin(std::numbers::pi_v<float> * t);
}

void ShineStreak::LateUpdate() {
    if (image != nullptr) {
        image->color.a = AlphaAt(gameObject->localPosition.x);
    }
}

}  // namespace quillow
