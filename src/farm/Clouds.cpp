/*
 * Supplies the restart step for drifting clouds: a new place, turn and picture, while the end
 * point stays as first worked out.
 */
#include "farm/Clouds.h"

#include "platform/GameObject.h"
#include "platform/Platform.h"
#include "platform/Random.h"
#include "platform/Ui.h"

namespace quillow {

void Clouds::Restart(size_t i) {
    Random& random = *platform().random;
    const int a = random.Range(0, maxDeviation);
    const Vec2 p = startPos[i];
    Image* image = сlouds[i];
    GameObject* o = image->gameObject;
    // One `a` serves both axes, so the shift is diagonal: a cloud placed at (-300, 200) with 50
    // drawn starts at (-350, 150).
    o->localPosition = {static_cast<float>(static_cast<int>(p.x) - a),
                        static_cast<float>(static_cast<int>(p.y) - a)};
    o->localRotation = static_cast<float>(random.Range(0, 360));
    if (!typesClouds.empty()) {
        image->sprite =
            typesClouds[static_cast<size_t>(random.Range(0, static_cast<int>(typesClouds.size())))];
    }
}

}  // namespace quillow
