#include "farm/FollowTruck.h"

#include "platform/GameObject.h"

namespace quillow {

void FollowTruck::RemapReferences(const CloneMap& map) {
    map.Remap(followObject);
}

// After every Update, so the decoration sits where the truck ends the frame.
void FollowTruck::LateUpdate() {
    if (followObject != nullptr) {
        gameObject->SetPosition(followObject->position());
    }
}

}  // namespace quillow
