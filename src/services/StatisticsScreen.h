#pragma once

#include "core/AmountView.h"
#include "platform/Component.h"

namespace quillow {

class Text;

// The summary labels of the statistics panel: income per second, worker count, the permanent
// profit and offline multipliers and the worker speed.
class StatisticsScreen : public Behaviour<StatisticsScreen>, public AmountView {
  public:
    // Published by the game root.
    static inline StatisticsScreen* In = nullptr;
    static void ResetStatics() { In = nullptr; }

    Text* income = nullptr;
    Text* amountWorkers = nullptr;
    Text* coin = nullptr;
    Text* offlineCoin = nullptr;
    Text* speedWorkers = nullptr;
    int amountWorkes = 0;
    int percent = 100;

    void UpdateData();
    void ChangeIncome();
    void ChangeAmountWorkers();
    void ChangeProfit(int multiplier);
    void ChangeOfflineCoin(int multiplier);
    // Adds to the percent shown, so it is called once a run.
    void ChangeSpeedWorkers(int getPercent);

    // Shows the permanent bonuses that are always in force.
    void Start() override;
    void OnDestroy() override;
    void ShowAmounts() override;
};

}  // namespace quillow
