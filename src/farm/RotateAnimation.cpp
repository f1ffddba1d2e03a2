#include "farm/RotateAnimation.h"

#include <cmath>

#include "platform/GameObject.h"

namespace quillow {

void RotateAnimation::Update() {
    // Kept within a turn so that a day-long session loses no precision.
    gameObject->localRotation = std::fmod(gameObject->localRotation + 1.0f, 360.0f);
}

}  // namespace quillow
