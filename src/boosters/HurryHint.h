#pragma once

#include "platform/Component.h"

namespace quillow {

class Animator;
class GameObject;
class QuillowTutorial;

// Tells a new player what the worker speed-up control does, and shows that it is working: a hint
// beside it from the end of the new player's guide until the control's first tap (remembered in
// the store under `kSeenKey`), and a pulse of the control while the frenzy of its latest tap lasts.
class HurryHint : public Behaviour<HurryHint> {
  public:
    static constexpr const char* kSeenKey = "HurryHintSeen";

    GameObject* hint = nullptr;
    Animator* pulse = nullptr;
    // The new player's guide, whose own messages come first; none counts as done.
    const QuillowTutorial* guide = nullptr;

    // The control was tapped: the hint goes for good and the control pulses.
    void Used();
    // The frenzy of the latest tap is over.
    void Rested();

    void Start() override;
    void Update() override;

  private:
    bool seen_ = false;
};

}  // namespace quillow
