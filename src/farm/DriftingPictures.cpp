/*
 * Runs the drift shared by the scenery. Awake records each picture's placement and end point,
 * Update moves the pictures, and the derived class's Restart places them at creation and after
 * each arrival.
 */
#include "farm/DriftingPictures.h"

#include "platform/GameObject.h"
#include "platform/GameTime.h"
#include "platform/Ui.h"

namespace quillow {

void DriftingPictures::RemapReferences(const CloneMap& map) {
    for (Image*& image : сlouds) {
        map.Remap(image);
    }
}

void DriftingPictures::Awake() {
    startPos.clear();
    endPos.clear();
    for (size_t i = 0; i < сlouds.size(); ++i) {
        const Vec2 p = сlouds[i]->gameObject->localPosition;
        startPos.push_back(p);
        endPos.push_back(EndFor(p));
        // Must follow the push to `startPos`, because the overrides read entry `i`.
        Restart(i);
    }
}

void DriftingPictures::Update() {
    const float step = Time().deltaTime * static_cast<float>(speed);
    for (size_t i = 0; i < сlouds.size(); ++i) {
        GameObject* o = сlouds[i]->gameObject;
        o->localPosition = MoveTowards(o->localPosition, endPos[i], step);
        // Relies on MoveTowards stopping at the end point instead of stepping past it.
        if (o->localPosition == endPos[i]) {
            Restart(i);
        }
    }
}

}  // namespace quillow
