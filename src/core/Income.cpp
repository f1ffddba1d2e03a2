/*
 * Applies signed changes to the balance held by GameManager, then carries the result to the
 * listener, the labels, the save and the statistics. The balance is stored first because
 * OutputProcessing reads it back from GameManager. GameManager::In, SaveManager::In and
 * UpdateData::In are used unchecked during a change, so they must be published beforehand.
 */
#include "core/Income.h"

#include <spdlog/spdlog.h>

#include <cmath>
#include <limits>

#include "core/CoinSource.h"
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
    const double before = GameManager::In->coins;
    double after = before + coins;
    // The balance stays a finite number whatever is added: an overflow stops at the largest
    // amount, and a change that is no number at all is refused.
    if (std::isnan(after)) {
        spdlog::warn("income: a change of {} to the balance {} is no number; refused", coins,
                     before);
        after = before;
    } else if (std::isinf(after)) {
        spdlog::warn("income: the balance {} plus {} overflows; kept at the largest amount", before,
                     coins);
        // Overflow downwards ends at zero, not at the lowest double.
        after = after > 0.0 ? std::numeric_limits<double>::max() : 0.0;
    }
    GameManager::In->coins = after;
    // The listener gets the applied difference, so a refused or fully absorbed change goes
    // unreported.
    if (CoinWatch::listener && after != before) {
        CoinWatch::listener(after - before, CoinSourceScope::Current());
    }
    OutputProcessing();
    SaveManager::In->Save();
    if (Time().timeSinceLevelLoad > 3.0 && StatisticsManager::Instance != nullptr) {
        // An infinite or NaN change is counted by what it did to the balance, so a NaN change
        // counts as 0.
        StatisticsManager::Instance->Increase("Earned",
                                              std::isfinite(coins) ? coins : after - before);
    }
}

void Income::OutputProcessing() {
    TextCoins->text = NumberSystem::OutputTwoNumbers(GameManager::In->coins);
    if (StatisticsScreen::In != nullptr) {
        StatisticsScreen::In->UpdateData();
    }
    UpdateData::In->CheckAvailableUpdate();
}

void Income::ShowAmounts() {
    if (GameManager::In != nullptr) {
        AmountView::Rewrite(TextCoins, GameManager::In->coins);
    }
}

void Income::OnDestroy() {
    if (In == this) {
        In = nullptr;
    }
}

}  // namespace quillow
