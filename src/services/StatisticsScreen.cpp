/*
 * Writes the panel's figures into their labels, skipping a label that is not set. UpdateData takes
 * the worker count from the field and refreshes income and workers, while Start fills in the fixed
 * bonuses.
 */
#include "services/StatisticsScreen.h"

#include <string>

#include "core/GameManager.h"
#include "core/NumberSystem.h"
#include "farm/SetupWorld.h"
#include "platform/Ui.h"

namespace quillow {

namespace {

void SetText(Text* label, const std::string& text) {
    if (label != nullptr) {
        label->text = text;
    }
}

}  // namespace

void StatisticsScreen::UpdateData() {
    // The worker label follows the workers on the field; hiring changes the balance, which calls
    // this refresh.
    if (GameManager::In != nullptr && GameManager::In->SetupWorld != nullptr) {
        amountWorkes = static_cast<int>(GameManager::In->SetupWorld->Workers.size());
    }
    ChangeIncome();
    ChangeAmountWorkers();
}

void StatisticsScreen::ChangeIncome() {
    if (GameManager::In != nullptr) {
        SetText(income, NumberSystem::Output(GameManager::In->offlineEarningsOneSecond) + "/s");
    }
}

void StatisticsScreen::ShowAmounts() {
    ChangeIncome();
}

// Shows the stored count without looking at the field, so UpdateData sets it first.
void StatisticsScreen::ChangeAmountWorkers() {
    SetText(amountWorkers, std::to_string(amountWorkes));
}

void StatisticsScreen::ChangeProfit(int multiplier) {
    SetText(coin, "x" + std::to_string(multiplier));
}

void StatisticsScreen::ChangeOfflineCoin(int multiplier) {
    SetText(offlineCoin, "x" + std::to_string(multiplier));
}

// Adds to the 100 that `percent` starts from: the 20 passed by Start shows "120%", and a second
// such call would show "140%".
void StatisticsScreen::ChangeSpeedWorkers(int getPercent) {
    percent += getPercent;
    SetText(speedWorkers, std::to_string(percent) + "%");
}

void StatisticsScreen::Start() {
    ChangeProfit(2);
    ChangeOfflineCoin(2);
    ChangeSpeedWorkers(20);
}

// Clears the pointer only while it still names this screen, so a newer one's registration
// survives.
void StatisticsScreen::OnDestroy() {
    if (In == this) {
        In = nullptr;
    }
}

}  // namespace quillow
