#include "services/StatisticsScreen.h"

#include <string>

#include "core/GameManager.h"
#include "core/NumberSystem.h"
#include "platform/Ui.h"

namespace quillow {

void StatisticsScreen::UpdateData() {
    ChangeIncome();
    ChangeAmountWorkers();
}

void StatisticsScreen::ChangeIncome() {
    if (income != nullptr && GameManager::In != nullptr) {
        income->text = NumberSystem::Output(GameManager::In->offlineEarningsOneSecond) + "/s";
    }
}

void StatisticsScreen::ChangeAmountWorkers() {
    if (amountWorkers != nullptr) {
        amountWorkers->text = std::to_string(amountWorkes);
    }
}

void StatisticsScreen::OnDestroy() {
    if (In == this) {
        In = nullptr;
    }
}

}  // namespace quillow
