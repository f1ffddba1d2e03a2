#include "farm/Butterfly.h"

#include "platform/GameObject.h"
#include "platform/GameTime.h"
#include "platform/Platform.h"
#include "platform/Random.h"
#include "platform/Ui.h"

namespace quillow {

void Butterfly::RemapReferences(const CloneMap& map) {
    for (Image*& image : сlouds) {
        map.Remap(image);
    }
}

void Butterfly::Awake() {
    startPos.clear();
    endPos.clear();
    for (size_t i = 0; i < сlouds.size(); ++i) {
        const Vec2 p = сlouds[i]->gameObject->localPosition;
        startPos.push_back(p);
        endPos.push_back({-p.x, p.y});
        Restart(i);
    }
}

void Butterfly::Restart(size_t i) {
    Random& random = *platform().random;
    const int a = random.Range(0, maxDeviation);
    const Vec2 p = startPos[i];
    GameObject* o = сlouds[i]->gameObject;
    o->localPosition = {static_cast<float>(a + static_cast<int>(p.x)), p.y};
    const int s = random.Range(-1, 1);
    o->localScale = {s < 0 ? -1.0f : 1.0f, 1.0f};
}

void Butterfly::Update() {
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
