/*
 * Plays the level-up show as a chain in which each step starts the next from its completion
 * callback: the bar fills, the star punches, the reward counts up, and the collect controls
 * appear. OnEnable checks the scene links and starts the chain. OnDisable cuts it at whatever step
 * it has reached and puts back the starting state, so each opening plays from the beginning.
 */
#include "core/UIStarsLvlUp.h"

#include <stdexcept>
#include <string>

#include "core/Lvl.h"
#include "core/NumberSystem.h"
#include "feedback/GameAnims.h"
#include "panels/UIGetBonusCoins.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Ui.h"

namespace quillow {

void UIStarsLvlUp::OnEnable() {
    // These links are used without a check by the later steps and by OnDisable. The three level
    // labels and `animatedTextReward` may be null.
    if (animatedStar == nullptr || fillBarStars == nullptr || uiGetBonusCoins == nullptr ||
        uiGetBonusCoins->FreeButton == nullptr || buttonFreeCollect == nullptr ||
        buttonAdsCollect == nullptr) {
        throw std::logic_error("scene set-up: UIStarsLvlUp on \"" + gameObject->Path() +
                               "\" needs its star, bar, bonus component and collect controls");
    }
    // The level is read as already raised: at 7 the stars show 6, 7 and 8.
    const int level = Lvl::In != nullptr ? Lvl::In->CurrentLvl : 1;
    if (leftStarLvl != nullptr) {
        leftStarLvl->text = std::to_string(level - 1);
    }
    if (middleStarLvl != nullptr) {
        middleStarLvl->text = std::to_string(level);
    }
    if (rightStarLvl != nullptr) {
        rightStarLvl->text = std::to_string(level + 1);
    }
    // The callbacks hold a bare `this`, so the chain relies on OnDisable to stop it.
    Tweens().FillAmount(fillBarStars, 0.5f, 0.7f)->OnComplete([this] { PunchStar(); });
}

void UIStarsLvlUp::PunchStar() {
    Tweens().PunchScale(animatedStar->gameObject, {1.5f, 1.5f}, 0.6f, 0, 1.0f)->OnComplete([this] {
        CountReward();
    });
}

void UIStarsLvlUp::CountReward() {
    Text* freeText = uiGetBonusCoins->FreeButton;
    // The count starts at 0 on the very frame the reward label appears, never on the final amount.
    freeText->text = NumberSystem::Output(0.0);
    // The reward label may be missing, a separate text, or the same text as `FreeButton`. Only a
    // separate one needs its own count.
    if (animatedTextReward != nullptr && animatedTextReward != freeText) {
        animatedTextReward->text = freeText->text;
        animatedTextReward->SetEnabled(true);
        // Built in the same frame with the same step, the two counts show the same value each
        // frame.
        GameAnims::lerpTextLabel(animatedTextReward, 0.0, uiGetBonusCoins->FreeCoins, 0.5f, {});
    } else if (animatedTextReward != nullptr) {
        // The same text is only switched on, since the count below already drives it; a second
        // count would write to it twice.
        animatedTextReward->SetEnabled(true);
    }
    // Just this count carries the callback, so the controls are shown once however many labels are
    // counting.
    GameAnims::lerpTextLabel(freeText, 0.0, uiGetBonusCoins->FreeCoins, 0.5f,
                             [this] { ShowCollectControls(); });
}

// Writes the full `FreeCoins`, not the value a running count has reached, and leaves a text shared
// with `FreeButton` alone.
void UIStarsLvlUp::ShowAmounts() {
    if (uiGetBonusCoins != nullptr && animatedTextReward != uiGetBonusCoins->FreeButton) {
        AmountView::Rewrite(animatedTextReward, uiGetBonusCoins->FreeCoins);
    }
}

void UIStarsLvlUp::ShowCollectControls() {
    buttonFreeCollect->SetActive(true);
    buttonAdsCollect->SetActive(true);
}

void UIStarsLvlUp::OnDisable() {
    // A panel hidden before its show ended must not show its controls later.
    TweenManager& tweens = Tweens();
    // Killing comes before the resets below, or a tween still running could write over them. Each
    // object the chain animates has to be listed here.
    tweens.KillTarget(fillBarStars->gameObject);
    tweens.KillTarget(animatedStar->gameObject);
    tweens.KillTarget(uiGetBonusCoins->FreeButton->gameObject);
    if (animatedTextReward != nullptr) {
        tweens.KillTarget(animatedTextReward->gameObject);
    }
    // A punch stopped halfway would leave the star at an odd size.
    animatedStar->gameObject->localScale = {1.0f, 1.0f};
    fillBarStars->fillAmount = 0.0f;
    if (animatedTextReward != nullptr) {
        animatedTextReward->SetEnabled(false);
    }
    buttonFreeCollect->SetActive(false);
    buttonAdsCollect->SetActive(false);
}

}  // namespace quillow
