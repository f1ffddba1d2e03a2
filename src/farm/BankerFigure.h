#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

namespace quillow {

class Animator;
class GameObject;

// Draws the banker outside his route's stretched container: takes the walker's world position
// each frame, so the picture keeps its proportions on every leg. He is drawn side-on like every
// other figure, upright, and faces the way he last walked across the screen (right or left); on
// the legs up and down he keeps that facing.
class BankerFigure : public Behaviour<BankerFigure> {
  public:
    GameObject* banker = nullptr;
    // Its "X" parameter is the facing: 1 to the right, -1 to the left (the picture mirrored).
    Animator* animator = nullptr;

    void LateUpdate() override;
    void RemapReferences(const CloneMap& map) override;

  private:
    bool placed_ = false;
    Vec2 last_;
};

}  // namespace quillow
