#include "core/Income.h"

#include "core/GameManager.h"
#include "core/NumberSystem.h"
#include "core/UpdateData.h"
#include "persistence/SaveManager.h"
#include "platform/Engine.h"
#include "platform/Ui.h"
#include "services/StatisticsManager.h"
#include "services/StatisticsScreen.h"

namespace quillow {

void Income::ChangeCoins(double coins) {
    GameManager::In->coins += coins;
    OutputProcessing();
    SaveManager::In->Save();
    if (Time().timeSinceLevelLoad > 3.0 && StatisticsManager::Instance != nullptr) {
        StatisticsManager::Instance->Increase("Earned", coins);
    }
}

void Income::OutputProcessing() {
    TextCoins->text = NumberSystem::OutputTwoNumbers(GameManager::In->coins);
    if (StatisticsScreen::In != nullptr) {
        StatisticsScreen::In->UpdateData();
    }
    UpdateData::In->CheckAvailableUpdate();
}

void Income::OnDestroy() {
    if (In == this) {
        In = nullptr;
    }
}

}  // namespace quillow
