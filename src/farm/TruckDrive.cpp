/*
 * Moves the object along local x and jumps back to fromX on reaching toX; with the defaults, 1400
 * units at 60 per second take about 23 seconds.
 */
#include "farm/TruckDrive.h"

#include "platform/GameObject.h"
#include "platform/GameTime.h"

namespace quillow {

void TruckDrive::RemapReferences(const CloneMap& map) {
    map.Remap(wheels);
}

void TruckDrive::Update() {
    const bool fast = wheels != nullptr && wheels->enabled();
    Vec2 p = gameObject->localPosition;
    p.x += Time().deltaTime * speed * (fast ? 2.0f : 1.0f);
    if (p.x >= toX) {
        p.x = fromX;
    }
    gameObject->localPosition = p;
}

}  // namespace quillow
