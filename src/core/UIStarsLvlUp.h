#pragma once

#include "core/AmountView.h"
#include "platform/Component.h"

namespace quillow {

class GameObject;
class Image;
class Text;
class UIGetBonusCoins;

// The level-up panel's short show before the player may collect: the stars of the previous, new
// and next level, the bar running to the middle star, its pop, and the reward counting up; only
// then do the two collect controls appear.
class UIStarsLvlUp : public Behaviour<UIStarsLvlUp>, public AmountView {
  public:
    Image* animatedStar = nullptr;
    Image* fillBarStars = nullptr;
    Text* leftStarLvl = nullptr;
    Text* middleStarLvl = nullptr;
    Text* rightStarLvl = nullptr;
    GameObject* buttonFreeCollect = nullptr;
    GameObject* buttonAdsCollect = nullptr;
    UIGetBonusCoins* uiGetBonusCoins = nullptr;
    Text* animatedTextReward = nullptr;

    void OnEnable() override;
    void OnDisable() override;
    void ShowAmounts() override;

  private:
    void PunchStar();
    void CountReward();
    void ShowCollectControls();
};

}  // namespace quillow
