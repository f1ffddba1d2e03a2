#include "panels/MoveToCoinsTopPanel.h"

#include "core/Income.h"
#include "core/NumberSystem.h"
#include "platform/GameObject.h"
#include "platform/Ui.h"

namespace quillow {

void MoveToCoinsTopPanel::OpenRewardPanel(double coins) {
    rewardCoins = coins;
    if (bottomText != nullptr) {
        bottomText->text = NumberSystem::Output(rewardCoins);
    }
    buttonClosePanelReward->gameObject->SetActive(true);
}

void MoveToCoinsTopPanel::CallAnimationClose() {
    buttonClosePanelReward->interactable = false;
    Income::In->ChangeCoins(rewardCoins);
    StartInicState();
}

void MoveToCoinsTopPanel::StartInicState() {
    buttonClosePanelReward->gameObject->SetActive(false);
    buttonClosePanelReward->interactable = true;
}

}  // namespace quillow
