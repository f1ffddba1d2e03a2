#pragma once

#include "platform/Component.h"

namespace quillow {

class GameObject;

// A booster kind: what its effect changes in the game state, applied when the effect starts and
// undone when it ends. It sits on the same object as its Timer, which calls these four.
class BoosterBase : public Component {
  public:
    // The booster's button object, hidden when the booster finishes.
    GameObject* button = nullptr;

    virtual void OnTimerStarted() {}
    virtual void OnTimerEnded() { BoosterFinish(); }
    // The shared start: one more "Boost Consumed".
    virtual void OnEffectStarted();
    virtual void OnEffectEnded() { BoosterFinish(); }

  protected:
    // Hides the button and hands the rotation back to BoostersManager, one booster on.
    void BoosterFinish();
};

}  // namespace quillow
