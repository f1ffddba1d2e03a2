/*
 * Compares the current level with the opening level each frame and updates the control and its
 * lock look.
 */
#include "panels/LevelLock.h"

#include "core/Lvl.h"
#include "platform/GameObject.h"
#include "platform/Ui.h"

namespace quillow {

bool LevelLock::Locked() const {
    // Without a level object, nothing counts as locked.
    return Lvl::In != nullptr && Lvl::In->CurrentLvl < openLevel;
}

void LevelLock::Update() {
    const bool locked = Locked();
    if (control != nullptr) {
        control->interactable = !locked;
    }
    if (lockLook != nullptr && lockLook->activeSelf() != locked) {
        lockLook->SetActive(locked);
    }
}

}  // namespace quillow
