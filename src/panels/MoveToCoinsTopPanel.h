#pragma once

#include "platform/Component.h"

namespace quillow {

class Button;
class Text;

// The reward panel: shows an amount and credits it to the balance when the player taps it.
class MoveToCoinsTopPanel : public Behaviour<MoveToCoinsTopPanel> {
  public:
    Text* bottomText = nullptr;
    // Full-screen close control; showing and hiding its object opens and closes the panel.
    Button* buttonClosePanelReward = nullptr;
    double rewardCoins = 0.0;

    void OpenRewardPanel(double coins);
    // Bound to the close control: credits the amount and closes the panel.
    void CallAnimationClose();
    void StartInicState();
};

}  // namespace quillow
