#pragma once

#include "platform/Component.h"

namespace quillow {

class Text;

// The summary labels of the statistics panel: income per second and worker count.
class StatisticsScreen : public Behaviour<StatisticsScreen> {
  public:
    // Published by the game root.
    static inline StatisticsScreen* In = nullptr;
    static void ResetStatics() { In = nullptr; }

    Text* income = nullptr;
    Text* amountWorkers = nullptr;
    int amountWorkes = 0;
    int percent = 100;

    void UpdateData();
    void ChangeIncome();
    void ChangeAmountWorkers();

    void OnDestroy() override;
};

}  // namespace quillow
