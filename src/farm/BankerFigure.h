#pragma once

#include "platform/Component.h"

namespace quillow {

class GameObject;

// Draws the banker outside his route's stretched container: takes the walker's world position
// and facing each frame, so the picture keeps its proportions on every leg.
class BankerFigure : public Behaviour<BankerFigure> {
  public:
    GameObject* banker = nullptr;

    void LateUpdate() override;
    void RemapReferences(const CloneMap& map) override;
};

}  // namespace quillow
