#pragma once

#include "core/AmountView.h"
#include "core/CoinSource.h"
#include "platform/Component.h"

namespace quillow {

class Button;
class GameObject;
class Image;
class Text;

// The reward panel: shows an amount; when the player taps it, a copy of this component's object
// flies to the balance, the balance counts up and the amount is credited, once.
class MoveToCoinsTopPanel : public Behaviour<MoveToCoinsTopPanel>, public AmountView {
  public:
    // The flight runs between the local positions of these two, so both must share
    // `parentForFly`'s frame.
    GameObject* pointFly = nullptr;
    GameObject* startFlyPoint = nullptr;
    GameObject* imageCoinIncrease = nullptr;
    // The dimmed background; every image and text under it fades out on the tap.
    Image* panelReward = nullptr;
    // Full-screen close control; showing and hiding its object opens and closes the panel.
    Button* buttonClosePanelReward = nullptr;
    Text* bottomText = nullptr;
    GameObject* parentForFly = nullptr;
    double rewardCoins = 0.0;
    // Who pays the amount when it is credited, for the designer's ledger.
    CoinSource rewardSource = CoinSource::Bonuses;

    // Shows the amount and credits nothing yet; a second call while open replaces the amount.
    void OpenRewardPanel(double rewardCoins, CoinSource source = CoinSource::Bonuses);
    // Bound to the close control; later taps are ignored until the panel has reset.
    void CallAnimationClose();
    void ArrivalEndPoint();
    void StartInicState();
    void ShowAmounts() override;
};

}  // namespace quillow
