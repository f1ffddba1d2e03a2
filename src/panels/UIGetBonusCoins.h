#pragma once

#include "core/AmountView.h"
#include "platform/Component.h"

namespace quillow {

class Button;
class Text;

// A bonus panel offering a free amount and a larger amount for a video.
class UIGetBonusCoins : public Behaviour<UIGetBonusCoins>, public AmountView {
  public:
    double FreeCoins = 0.0;
    double AdsCoins = 0.0;
    Text* FreeButton = nullptr;
    Text* AdsButton = nullptr;
    // Present on the level-up panel only, which it marks as such.
    Text* UpLvl = nullptr;

    // For the collect controls: the control's tag "Simple" or "Ads" picks the path.
    void GetBonusCoins(Button* button);

    void OnEnable() override;
    void ShowAmounts() override;
};

}  // namespace quillow
