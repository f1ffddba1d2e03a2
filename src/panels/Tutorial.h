#pragma once

#include <vector>

#include "panels/Step.h"
#include "platform/Component.h"

namespace quillow {

class GameObject;

// The step guide. It finishes itself on its first frame, so its steps never show; it still sets
// the time scale and opens the offline earnings panel at start when the scene asks for it.
class Tutorial : public Behaviour<Tutorial> {
  public:
    // Published by the game root.
    static inline Tutorial* In = nullptr;
    static void ResetStatics() { In = nullptr; }

    bool Finished = false;
    Step CurrentStep = Step::Welcome;
    bool OpenPanelEarnings = false;
    // One message object per step, indexed by the step's value.
    std::vector<GameObject*> objectStep;

    void LaunchStep();
    void CheckFinishStep();

    void Start() override;
    void OnDestroy() override;

  private:
    void CheckStateGameDependTutorial();
    GameObject* StepObject() const;
};

}  // namespace quillow
