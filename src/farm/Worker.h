#pragma once

#include "core/UpdateData.h"
#include "platform/Component.h"
#include "platform/Math.h"

namespace quillow {

class Animator;

// A harvester: walks straight to a random cell, rests there a second, and collects whatever has
// grown in the first cell below it in every frame.
class Worker : public Behaviour<Worker> {
  public:
    UpdateData::Update* UpdateWorker = nullptr;
    float Speed = 100.0f;
    Animator* animationWorker = nullptr;
    Vec2 Point;
    bool otherPoint = true;

    // Picks the next target cell and starts walking.
    void OtherWay();
    // Counts one worker speed-up.
    void UpSpeed();

    void Start() override;
    void Update() override;
    void RemapReferences(const CloneMap& map) override;

  private:
    void ChooseTarget();
};

}  // namespace quillow
