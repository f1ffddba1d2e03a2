#pragma once

#include "core/AmountView.h"
#include "platform/Component.h"

namespace quillow {

class GameObject;
class Text;

// The coins for a share: the reward panel comes 5 s after the share control, and its take control
// pays the reward and records that the player has shared ("SharedBefore").
class ShareReward : public Behaviour<ShareReward>, public AmountView {
  public:
    GameObject* rewardPanel = nullptr;
    Text* rewardText = nullptr;
    double shareReward = 0.0;

    void ShowRewardPanelWithDelay(double reward);
    void ShowRewardPanel();
    void OnClick_GetReward();
    void ShowAmounts() override;
};

}  // namespace quillow
