#pragma once

#include "platform/Component.h"

namespace quillow {

// Turns its object by one degree about its own axis every frame (not every second).
class RotateAnimation : public Behaviour<RotateAnimation> {
  public:
    void Update() override;
};

}  // namespace quillow
