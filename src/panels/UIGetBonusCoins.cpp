/*
 * Fills in and settles a bonus offer. Showing the panel refreshes its level label and reports an
 * offline panel to analytics; a collect control then picks the free or the video path by its tag.
 * The free amount goes through the reward panel, which credits it later, while the video amount
 * reaches the balance at once. Either way the panel closes.
 */
#include "panels/UIGetBonusCoins.h"

#include <string>

#include "analytics/AnalyticsManager.h"
#include "core/CoinSource.h"
#include "core/GameManager.h"
#include "core/Income.h"
#include "core/Lvl.h"
#include "panels/MoveToCoinsTopPanel.h"
#include "platform/GameObject.h"
#include "platform/Ui.h"
#include "services/StatisticsManager.h"
#include "services/VibrationsManager.h"

namespace quillow {

void UIGetBonusCoins::OnEnable() {
    if (UpLvl != nullptr && Lvl::In != nullptr) {
        UpLvl->text = std::to_string(Lvl::In->CurrentLvl);
    }
    if (gameObject->name == "PanelOfflineEarnings" && AnalyticsManager::In != nullptr) {
        AnalyticsManager::In->SendEvent(AnalyticsEvent::OfflineEarningsHUDOpen);
    }
}

void UIGetBonusCoins::ShowAmounts() {
    AmountView::Rewrite(FreeButton, FreeCoins);
    AmountView::Rewrite(AdsButton, AdsCoins);
}

void UIGetBonusCoins::GetBonusCoins(Button* button) {
    // A null button takes neither path, so the panel only closes and vibrates.
    const std::string& tag = button != nullptr ? button->gameObject->tag : std::string();
    if (tag == "Simple") {
        if (UpLvl != nullptr && AnalyticsManager::In != nullptr) {
            AnalyticsManager::In->SendEvent(AnalyticsEvent::LevelUpGetCoinsWithoutVideo);
        }
        if (GameManager::In != nullptr && GameManager::In->rewardPanel != nullptr) {
            // Any object name containing "Offline" counts here, whereas the event in OnEnable
            // needs the exact name.
            const bool offline = gameObject->name.find("Offline") != std::string::npos;
            GameManager::In->rewardPanel->OpenRewardPanel(
                FreeCoins, offline ? CoinSource::Offline : CoinSource::Bonuses);
        }
        if (gameObject->name.find("Offline") != std::string::npos &&
            StatisticsManager::Instance != nullptr) {
            StatisticsManager::Instance->Increase("Offline Earningns", FreeCoins);
        }
    } else if (tag == "Ads") {
        // Must outlive the ChangeCoins call below, so that the coins are booked under Videos.
        const CoinSourceScope source(CoinSource::Videos);
        Income::In->ChangeCoins(AdsCoins);
    }
    gameObject->SetActive(false);
    if (VibrationsManager::Instance != nullptr) {
        VibrationsManager::Instance->Vibrate(VibrateType::Light);
    }
}

}  // namespace quillow
