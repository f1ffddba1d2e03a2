#pragma once

#include <array>
#include <string>

#include "platform/Component.h"

namespace quillow {

class GameObject;

// The rating prompt, offered on every third level until the player rates or declines for good;
// the answer is stored as "RatePressed", so it holds across restarts.
class RateMe : public Behaviour<RateMe> {
  public:
    // Published by the game root.
    static inline RateMe* In = nullptr;
    static void ResetStatics() { In = nullptr; }

    static constexpr const char* kStoreAddress = "market://details?id=";

    GameObject* ratePanel = nullptr;
    bool rateButtonPressed = false;
    // Five variants of the store page address for the developer controls (settings).
    std::array<std::string, 5> testRateLinks;

    void ShowRatePanel();
    bool IsRateButtonPressedBefore() const { return rateButtonPressed; }
    // Stores the answer and opens the game's store page.
    void OnClick_Rate();
    // Never ask again.
    void OnClick_Never();
    // Ask again at the next offer.
    void OnClick_Later();
    void OnClick_TestRateLink1() { OpenTestLink(0); }
    void OnClick_TestRateLink2() { OpenTestLink(1); }
    void OnClick_TestRateLink3() { OpenTestLink(2); }
    void OnClick_TestRateLink4() { OpenTestLink(3); }
    void OnClick_TestRateLink5() { OpenTestLink(4); }

    void Start() override;
    void OnDestroy() override;

  private:
    void OpenTestLink(size_t index);
};

}  // namespace quillow
