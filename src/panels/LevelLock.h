#pragma once

#include "platform/Component.h"

namespace quillow {

class Button;
class GameObject;

// Keeps a control shut until the player reaches `openLevel`: it cannot be pressed and shows its
// padlock with a word of when it opens. Checked every frame, so a level-up opens it at once.
class LevelLock : public Behaviour<LevelLock> {
  public:
    Button* control = nullptr;
    // The padlock and the "LEVEL n" caption, shown while the control is shut.
    GameObject* lockLook = nullptr;
    int openLevel = 2;

    bool Locked() const;

    void Update() override;
};

}  // namespace quillow
