/*
 * Supplies the restart step for drifting butterflies, shifting x only and keeping the placed
 * height.
 */
#include "farm/Butterfly.h"

#include "platform/GameObject.h"
#include "platform/Platform.h"
#include "platform/Random.h"
#include "platform/Ui.h"

namespace quillow {

void Butterfly::Restart(size_t i) {
    Random& random = *platform().random;
    const int a = random.Range(0, maxDeviation);
    const Vec2 p = startPos[i];
    GameObject* o = сlouds[i]->gameObject;
    o->localPosition = {static_cast<float>(a + static_cast<int>(p.x)), p.y};
    // The upper bound is left out, so `s` is -1 or 0: mirrored or plain.
    const int s = random.Range(-1, 1);
    o->localScale = {s < 0 ? -1.0f : 1.0f, 1.0f};
}

}  // namespace quillow
