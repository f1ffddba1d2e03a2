#pragma once

#include "platform/Component.h"

namespace quillow {

class GameObject;

// The guided first-upgrade prompt as the upgrade controls see it: they report when they turn
// buyable and when an upgrade was bought through them.
class QuillowTutorial : public Behaviour<QuillowTutorial> {
  public:
    GameObject* welcomeMessage = nullptr;
    GameObject* swipeMessage = nullptr;
    GameObject* upgradeMessage = nullptr;
    // 0 welcome pending, 1 swipe hint shown, 2 waiting for the first upgrade, 3 done.
    int step = 0;

    void OnUpgradeMoneyEnough();
    void OnUpgrade();
};

}  // namespace quillow
