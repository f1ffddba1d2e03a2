#pragma once

#include "core/AmountView.h"
#include "platform/Component.h"

namespace quillow {

class Text;

// The one place where the coin balance changes; every change refreshes what depends on the
// balance and saves the whole game.
class Income : public Behaviour<Income>, public AmountView {
  public:
    // Published by the game root.
    static inline Income* In = nullptr;
    static void ResetStatics() { In = nullptr; }

    Text* TextCoins = nullptr;

    // Signed: a purchase passes minus its price.
    void ChangeCoins(double coins);
    // Balance text, statistics summary and the upgrade controls' looks.
    void OutputProcessing();

    void OnDestroy() override;
    void ShowAmounts() override;
};

}  // namespace quillow
