#include "farm/Bubble.h"

#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Ui.h"

namespace quillow {

void Bubble::RemapReferences(const CloneMap& map) {
    map.Remap(particle);
}

void Bubble::Update() {
    if (particle == nullptr || !input().GetMouseButtonDown(0)) {
        return;
    }
    // Pointer positions are already in the farm's world units; the camera adds no depth.
    particle->gameObject->SetPosition(input().mousePosition());
    particle->Play();
}

}  // namespace quillow
