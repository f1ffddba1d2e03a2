#pragma once

#include "platform/Component.h"

namespace quillow {

class Component;

// Drives the farm's truck along the road behind the field, out of view at one side and back in
// at the other; twice as fast while its wheels spin (the truck-speed booster).
class TruckDrive : public Behaviour<TruckDrive> {
  public:
    float fromX = -700.0f;
    float toX = 700.0f;
    // Local units per second.
    float speed = 60.0f;
    const Component* wheels = nullptr;

    void Update() override;
    void RemapReferences(const CloneMap& map) override;
};

}  // namespace quillow
