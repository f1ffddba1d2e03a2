#include "farm/BankerFigure.h"

#include "platform/GameObject.h"

namespace quillow {

void BankerFigure::RemapReferences(const CloneMap& map) {
    map.Remap(banker);
}

void BankerFigure::LateUpdate() {
    if (banker == nullptr) {
        return;
    }
    gameObject->SetPosition(banker->position());
    gameObject->localRotation = banker->localRotation;
}

}  // namespace quillow
