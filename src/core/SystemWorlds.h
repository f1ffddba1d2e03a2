#pragma once

#include "platform/Component.h"

namespace quillow {

// Switches between the worlds, each a scene "Factory" followed by its index.
class SystemWorlds : public Behaviour<SystemWorlds> {
  public:
    static inline SystemWorlds* In = nullptr;
    static void ResetStatics() { In = nullptr; }

    // The chooser's tables and the saved keys are laid out for 3.
    int AmountWorlds = 3;

    // Bound to the chooser's world controls. Saves nothing: every balance change already has.
    // A world that does not exist is a set-up fault and throws std::invalid_argument. Asked for
    // inside a frame, the whole frame still runs the old world: the world index changes only when
    // the new scene is built.
    void LaunchWorld(int indexWorld);

    void Awake() override { In = this; }
    void OnDestroy() override;
};

}  // namespace quillow
