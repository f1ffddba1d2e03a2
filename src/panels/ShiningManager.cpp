/*
 * Maps a control's enum value to its effect and its scene flag, and starts or stops that effect.
 * Starting needs both an effect and a set flag, while stopping needs only the effect, so a shine
 * whose flag was cleared midway can still be ended. ShineWhileShown drives this from an object
 * being shown and hidden, and does nothing while no manager is published.
 */
#include "panels/ShiningManager.h"

#include "panels/ShineEffect.h"
#include "platform/Engine.h"

namespace quillow {

ShineEffect* ShiningManager::EffectOf(Shine shine) const {
    switch (shine) {
        case Shine::MinionBtn:
            return minionBtn;
        case Shine::UpgradesBtn:
            return upgradesBtn;
        case Shine::DressingRoomBtn:
            return dressingRoomBtn;
        case Shine::BoxIndicator:
            return boxIndicator;
        case Shine::WelcomeBundleBadge:
            return welcomeBundleBadge;
        default:
            return nullptr;
    }
}

bool ShiningManager::EnabledOf(Shine shine) const {
    switch (shine) {
        case Shine::MinionBtn:
            return minionShineEnable;
        case Shine::UpgradesBtn:
            return upradesShineEnable;
        case Shine::DressingRoomBtn:
            return dressingRoomShineEnable;
        case Shine::BoxIndicator:
            return boxShineEnable;
        case Shine::WelcomeBundleBadge:
            return welcomeBundleShineEnable;
        default:
            return false;
    }
}

void ShiningManager::StartShine(Shine shine) {
    ShineEffect* effect = EffectOf(shine);
    if (effect == nullptr || !EnabledOf(shine)) {
        return;
    }
    effect->startShine();
}

void ShiningManager::StopShine(Shine shine) {
    if (ShineEffect* effect = EffectOf(shine)) {
        effect->stopShine();
    }
}

void ShineWhileShown::OnEnable() {
    if (ShiningManager::In != nullptr) {
        ShiningManager::In->StartShine(shine);
    }
}

// If OnEnable already reached the manager, this is a second request; the effect's routine is meant
// to end at once when another holds the claim.
void ShineWhileShown::Start() {
    OnEnable();
}

void ShineWhileShown::OnDisable() {
    if (ShiningManager::In != nullptr) {
        ShiningManager::In->StopShine(shine);
    }
}

}  // namespace quillow
