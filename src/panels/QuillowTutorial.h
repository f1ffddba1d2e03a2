#pragma once

#include "platform/Component.h"

namespace quillow {

class GameObject;

// Guides a new player with three messages: a welcome, a hint to swipe over the crops and a hint to
// buy the first upgrade. Progress is stored under "QuillowTutorial", so a message once dismissed
// stays dismissed after a restart.
class QuillowTutorial : public Behaviour<QuillowTutorial> {
  public:
    GameObject* welcomeMessage = nullptr;
    GameObject* swipeMessage = nullptr;
    GameObject* upgradeMessage = nullptr;
    // 0 welcome pending, 1 swipe hint shown, 2 waiting for the first upgrade, 3 done; any other
    // stored value shows nothing and never changes.
    int step = 0;

    static constexpr const char* kKey = "QuillowTutorial";
    static constexpr int kDone = 3;

    // Called by an upgrade control that holds this component whenever it turns buyable.
    void OnUpgradeMoneyEnough();
    // Called by such a control after each upgrade bought through it.
    void OnUpgrade();
    // Shows the swipe hint; run by a delayed call after the welcome is dismissed.
    void ShowSwipe();

    void Start() override;
    void Update() override;

  private:
    void Store(int value);
};

}  // namespace quillow
