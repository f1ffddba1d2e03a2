/*
 * Switches the bloom and blur of a scene's camera for a frenzy. Start looks both up; Enable,
 * Disable and ApplyComfort all go through Set, which records the running state apart from what is
 * shown.
 */
#include "boosters/FrenzyEffect.h"

#include <spdlog/spdlog.h>

#include "platform/Comfort.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

namespace quillow {

void FrenzyEffect::Start() {
    Camera* camera = gameObject->scene()->FindObjectOfType<Camera>();
    if (camera != nullptr) {
        bloomOptimized = camera->gameObject->GetComponent<BloomOptimized>();
        blurOptimized = camera->gameObject->GetComponent<BlurOptimized>();
    }
    // Having no camera also ends here; Set skips whichever effect is null.
    if (bloomOptimized == nullptr) {
        spdlog::error("FrenzyEffect: add the bloom effect (BloomOptimized) to the camera");
    }
    if (blurOptimized == nullptr) {
        spdlog::error("FrenzyEffect: add the blur effect (BlurOptimized) to the camera");
    }
}

void FrenzyEffect::Set(bool value) {
    running_ = value;
    // Reduced motion hides the effects but leaves running_ true, so ApplyComfort can bring them
    // back.
    const bool shown = value && !Comfort::reduceMotion;
    if (bloomOptimized != nullptr) {
        bloomOptimized->SetEnabled(shown);
    }
    if (blurOptimized != nullptr) {
        blurOptimized->SetEnabled(shown);
    }
}

void FrenzyEffect::Enable() {
    Set(true);
}

void FrenzyEffect::Disable() {
    Set(false);
}

void FrenzyEffect::OnDestroy() {
    if (Instance == this) {
        Instance = nullptr;
    }
}

}  // namespace quillow
