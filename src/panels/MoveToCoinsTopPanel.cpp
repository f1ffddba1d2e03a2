/*
 * Runs a reward from display to credit: opening records a debt, the tap sends a coin flying and
 * fades the panel, and the landing or an earlier pause or quit pays. Both paying paths clear the
 * debt before changing the balance, so whichever comes second finds nothing to pay. The close
 * control's interactable flag doubles as the sign that a coin is in flight.
 */
#include "panels/MoveToCoinsTopPanel.h"

#include <stdexcept>

#include "core/CoinSource.h"
#include "core/GameManager.h"
#include "core/Income.h"
#include "core/NumberSystem.h"
#include "feedback/GameAnims.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Ui.h"
#include "services/StatisticsManager.h"

namespace quillow {

void MoveToCoinsTopPanel::OpenRewardPanel(double coins, CoinSource source) {
    rewardCoins = coins;
    rewardSource = source;
    owed_.value = true;
    if (bottomText != nullptr) {
        bottomText->text = NumberSystem::Output(rewardCoins);
    }
    buttonClosePanelReward->gameObject->SetActive(true);
}

void MoveToCoinsTopPanel::ShowAmounts() {
    AmountView::Rewrite(bottomText, rewardCoins);
}

void MoveToCoinsTopPanel::CallAnimationClose() {
    if (parentForFly == nullptr || startFlyPoint == nullptr || pointFly == nullptr ||
        panelReward == nullptr) {
        throw std::logic_error("scene set-up: reward panel \"" + gameObject->Path() +
                               "\" needs parentForFly, startFlyPoint, pointFly and panelReward");
    }
    // Besides blocking more taps, this tells PayOwed to leave the reset to ArrivalEndPoint.
    buttonClosePanelReward->interactable = false;
    GameAnims::moveLabelAnimation(*gameObject, parentForFly, imageCoinIncrease,
                                  startFlyPoint->localPosition, pointFly->localPosition, 1.0f,
                                  [this] { ArrivalEndPoint(); });
    TweenManager& tweens = Tweens();
    // These fades last 1 s and the flight's callback comes after 1.45 s, so they are over before
    // StartInicState restores the opacities.
    panelReward->gameObject->ForEachInTree([&tweens](GameObject& part) {
        if (Image* image = part.GetComponent<Image>()) {
            tweens.Fade(image, 0.0f, 1.0f);
        } else if (Text* text = part.GetComponent<Text>()) {
            tweens.Fade(text, 0.0f, 1.0f);
        }
    });
}

void MoveToCoinsTopPanel::ArrivalEndPoint() {
    if (!owed_.value) {
        // Credited at a pause while the coin flew; the balance already shows it.
        StartInicState();
        return;
    }
    owed_.value = false;
    // Read before the credit: with a balance of 100 and a reward of 50, the label counts from 100
    // to 150 while the 50 is credited at once.
    const double balance = GameManager::In->coins;
    GameAnims::lerpTextLabel(Income::In->TextCoins, balance, balance + rewardCoins, 1.0f,
                             [this] { StartInicState(); });
    const CoinSourceScope source(rewardSource);
    Income::In->ChangeCoins(rewardCoins);
}

void MoveToCoinsTopPanel::OnApplicationPause(bool paused) {
    if (paused) {
        PayOwed();
    }
}

void MoveToCoinsTopPanel::OnApplicationQuit() {
    PayOwed();
}

void MoveToCoinsTopPanel::PayOwed() {
    // Without an Income the debt stays set, so a later call can still pay it.
    if (!owed_.value || Income::In == nullptr) {
        return;
    }
    owed_.value = false;
    {
        const CoinSourceScope source(rewardSource);
        Income::In->ChangeCoins(rewardCoins);
    }
    // The pause's or quit's statistics may already be stored without this credit's count.
    if (StatisticsManager::Instance != nullptr) {
        StatisticsManager::Instance->Save();
    }
    // Not interactable means the coin is still flying; its landing then finds no debt and only
    // resets the panel.
    if (buttonClosePanelReward->interactable) {
        StartInicState();
    }
}

void MoveToCoinsTopPanel::StartInicState() {
    buttonClosePanelReward->gameObject->SetActive(false);
    panelReward->color = Color{0.0f, 0.0f, 0.0f, 0.713f};
    GameObject* panel = panelReward->gameObject;
    panel->ForEachInTree([panel](GameObject& part) {
        // The background is skipped because it rests at 0.713, set above, not at full opacity.
        if (&part == panel) {
            return;
        }
        if (Image* image = part.GetComponent<Image>()) {
            image->color.a = 1.0f;
        } else if (Text* text = part.GetComponent<Text>()) {
            text->color.a = 1.0f;
        }
    });
    buttonClosePanelReward->interactable = true;
    if (Image* image = buttonClosePanelReward->gameObject->GetComponent<Image>()) {
        image->raycastTarget = true;
    }
}

}  // namespace quillow
