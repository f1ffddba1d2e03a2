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
// flies to the balance, the balance counts up and the amount is credited, once. An amount shown
// and not yet credited is credited when the game pauses or quits, so a page or window that goes
// before the tap (or before the coin arrives) keeps it.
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
    // True from OpenRewardPanel until its amount is credited.
    bool Owed() const { return owed_.value; }

    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

  private:
    // Credits the amount still owed at once and closes the panel unless its coin is on its way.
    void PayOwed();

    // Not copied: the coin copy that flies to the balance owes nothing, the panel does.
    struct Debt {
        bool value = false;
        Debt() = default;
        Debt(const Debt&) {}
        Debt& operator=(const Debt&) = delete;
    };
    Debt owed_;
};

}  // namespace quillow
