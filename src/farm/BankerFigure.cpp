#include "farm/BankerFigure.h"

#include <cmath>

#include "platform/GameObject.h"
#include "platform/Ui.h"

namespace quillow {

void BankerFigure::RemapReferences(const CloneMap& map) {
    map.Remap(banker);
    map.Remap(animator);
}

void BankerFigure::LateUpdate() {
    if (banker == nullptr) {
        return;
    }
    const Vec2 at = banker->position();
    gameObject->SetPosition(at);
    gameObject->localRotation = 0.0f;
    // A step sideways of under a hundredth of a unit is a leg up or down, not a turn.
    const float dx = at.x - last_.x;
    if (placed_ && animator != nullptr && std::fabs(dx) > 0.01f) {
        animator->SetFloat("X", dx > 0.0f ? 1.0f : -1.0f);
    }
    last_ = at;
    placed_ = true;
}

}  // namespace quillow
