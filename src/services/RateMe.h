#pragma once

#include "platform/Component.h"

namespace quillow {

class GameObject;

// The rating prompt, offered on every third level until the player rates or declines for good.
class RateMe : public Behaviour<RateMe> {
  public:
    // Published by the game root.
    static inline RateMe* In = nullptr;
    static void ResetStatics() { In = nullptr; }

    GameObject* ratePanel = nullptr;
    bool rateButtonPressed = false;

    void ShowRatePanel();
    bool IsRateButtonPressedBefore() const { return rateButtonPressed; }
    // Never ask again.
    void OnClick_Never();
    // Ask again at the next offer.
    void OnClick_Later();

    void Start() override;
    void OnDestroy() override;
};

}  // namespace quillow
