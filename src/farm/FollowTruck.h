#pragma once

#include "platform/Component.h"

namespace quillow {

class GameObject;

// Keeps its object on another one: the world position is copied every frame, rotation and scale
// are not.
class FollowTruck : public Behaviour<FollowTruck> {
  public:
    GameObject* followObject = nullptr;

    void LateUpdate() override;
    void RemapReferences(const CloneMap& map) override;
};

}  // namespace quillow
