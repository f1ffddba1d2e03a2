/*
 * Holds the reward handed over by the share offer, shows it after a delay and pays it when the
 * player takes it. The amount is kept in shareReward, so the panel, a rewrite after a notation
 * change and the payout agree.
 */
#include "services/ShareReward.h"

#include "analytics/AnalyticsManager.h"
#include "core/CoinSource.h"
#include "core/Income.h"
#include "core/NumberSystem.h"
#include "platform/GameObject.h"
#include "platform/Platform.h"
#include "platform/Ui.h"
#include "services/SoundManager.h"

namespace quillow {

void ShareReward::ShowRewardPanelWithDelay(double reward) {
    shareReward = reward;
    Invoke("ShowRewardPanel", 5.0f, [this] { ShowRewardPanel(); });
}

void ShareReward::ShowRewardPanel() {
    if (rewardPanel != nullptr) {
        rewardPanel->SetActive(true);
    }
    if (rewardText != nullptr) {
        rewardText->text = NumberSystem::Output(shareReward);
    }
}

void ShareReward::ShowAmounts() {
    AmountView::Rewrite(rewardText, shareReward);
}

void ShareReward::OnClick_GetReward() {
    platform().prefs->SetInt("SharedBefore", 1);
    if (Income::In != nullptr) {
        // A named object, so the scope lasts through ChangeCoins; an unnamed temporary would end
        // before the coins are added.
        const CoinSourceScope source(CoinSource::Bonuses);
        Income::In->ChangeCoins(shareReward);
    }
    if (SoundManager::Instance != nullptr) {
        SoundManager::Instance->PlaySound(Sounds::GetCoinsReward);
    }
    if (AnalyticsManager::In != nullptr) {
        AnalyticsManager::In->SendEvent(AnalyticsEvent::Shared);
    }
}

}  // namespace quillow
