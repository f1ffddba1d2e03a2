#include "farm/Clouds.h"

#include "platform/GameObject.h"
#include "platform/GameTime.h"
#include "platform/Platform.h"
#include "platform/Random.h"
#include "platform/Ui.h"

namespace quillow {

void Clouds::RemapReferences(const CloneMap& map) {
    for (Image*& image : сlouds) {
        map.Remap(image);
    }
}

void Clouds::Awake() {
    startPos.clear();
    endPos.clear();
    for (size_t i = 0; i < сlouds.size(); ++i) {
        const Vec2 p = сlouds[i]->gameObject->localPosition;
        startPos.push_back(p);
        endPos.push_back({-p.x, -p.y});
        Restart(i);
    }
}

void Clouds::Restart(size_t i) {
    Random& random = *platform().random;
    const int a = random.Range(0, maxDeviation);
    const Vec2 p = startPos[i];
    Image* image = сlouds[i];
    GameObject* o = image->gameObject;
    o->localPosition = {static_cast<float>(static_cast<int>(p.x) - a),
                        static_cast<float>(static_cast<int>(p.y) - a)};
    o->localRotation = static_cast<float>(random.Range(0, 360));
    if (!typesClouds.empty()) {
        image->sprite =
            typesClouds[static_cast<size_t>(random.Range(0, static_cast<int>(typesClouds.size())))];
    }
}

void Clouds::Update() {
    const float step = Time().deltaTime * static_cast<float>(speed);
    for (size_t i = 0; i < сlouds.size(); ++i) {
        GameObject* o = сlouds[i]->gameObject;
        o->localPosition = MoveTowards(o->localPosition, endPos[i], step);
        if (o->localPosition == endPos[i]) {
            Restart(i);
        }
    }
}

}  // namespace quillow
