/*
 * Turns experience into levels and prepares the bonus for each level-up. Awake builds the
 * experience and bonus tables that the other steps index by level, so it must run before
 * experience is added or a saved level is loaded. Added experience is stored at once and then
 * animated on the bar; a full bar arms the level-up button and starts a poll that calls LvlUp once
 * no panel is open. LvlUp disarms the button again for the next round.
 */
#include "core/Lvl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "analytics/AnalyticsManager.h"
#include "core/NumberSystem.h"
#include "panels/Tutorial.h"
#include "panels/UIGetBonusCoins.h"
#include "panels/UIManager.h"
#include "persistence/SaveManager.h"
#include "platform/GameObject.h"
#include "platform/Ui.h"
#include "services/RateMe.h"
#include "services/SoundManager.h"

namespace quillow {

namespace {
void Play(Sounds s) {
    if (SoundManager::Instance != nullptr) {
        SoundManager::Instance->PlaySound(s);
    }
}
}  // namespace

Image* Lvl::LvlUpImage() const {
    return lvlUp->gameObject->GetComponent<Image>();
}

void Lvl::Awake() {
    if (lvlUp == nullptr || barExp == nullptr || textLvl == nullptr) {
        throw std::logic_error("scene set-up: Lvl on \"" + gameObject->Path() +
                               "\" needs lvlUp, barExp and textLvl");
    }
    // Kept so that LvlUp can put the normal look back after the button was armed.
    if (const Image* image = LvlUpImage()) {
        basicSprite = image->sprite;
    }
    bonusCoins.assign(1, multiplierCoins);
    expUpLvl.clear();
    for (int i = 0; i < maxLvl; ++i) {
        if (i > 0) {
            // i / 5 is a whole-number division, so the power grows tenfold every five entries. If
            // additionalNumber starts at 0 and multiplierCoins is 1, the bonuses run 1, 4, 9, 16,
            // 25, then 2 * 25 + 10 = 60.
            const double power = static_cast<double>(std::pow(10.0f, static_cast<float>(i / 5)));
            const auto index = static_cast<size_t>(i);
            if (i % 5 != 0) {
                bonusCoins.push_back(bonusCoins[index - 1] +
                                     bonusCoins[static_cast<size_t>(additionalNumber)] +
                                     (i % 5) * 2 * multiplierCoins * power);
            } else {
                additionalNumber = i;
                bonusCoins.push_back(2.0 * bonusCoins[index - 1] + multiplierCoins * power);
            }
        }
        expUpLvl.push_back(multiplierExp);
        multiplierExp *= static_cast<double>(1.8f);
    }
}

void Lvl::SetFill(float value) {
    barExp->fillAmount = std::clamp(value, 0.0f, 1.0f);
}

void Lvl::StoreLevel() {
    if (SaveManager::In != nullptr) {
        SaveManager::In->SaveLevel();
    }
}

void Lvl::SetLevelText() {
    textLvl->text = (CurrentLvl < maxLvl ? "LEVEL " : "MAXLEVEL ") + std::to_string(CurrentLvl);
}

void Lvl::IncreaseExpLvl(double exp) {
    // Experience arriving while the bar is full or at the top level is dropped, not carried over.
    if (barExp->fillAmount >= 0.999f || CurrentLvl == maxLvl) {
        return;
    }
    CurrentExp += exp;
    StoreLevel();
    StartRoutine(BarAnimation());
}

Routine Lvl::BarAnimation() {
    const float from = barExp->fillAmount;
    canPlaySound = from < 1.0f;
    const auto need = expUpLvl.at(static_cast<size_t>(CurrentLvl - 1));
    // The limit of 1.1 lets surplus experience drive the 0.01 steps past 1 despite float rounding;
    // SetFill caps what is shown.
    const float target = std::clamp(static_cast<float>(CurrentExp / need), 0.0f, 1.1f);
    for (float i = from; i <= target; i += 0.01f) {
        SetFill(i);
        co_await WaitForSeconds(0.01);
    }
    CheckActiveButtonUpLvl();
}

void Lvl::CheckActiveButtonUpLvl() {
    // An interactable button means the level-up is already armed; without this test the sound, the
    // guide step and the poll would start again.
    if (barExp->fillAmount < 0.999f || lvlUp->interactable) {
        return;
    }
    lvlUp->interactable = true;
    if (canPlaySound) {
        Play(Sounds::LvlUp);
    }
    if (Image* image = LvlUpImage()) {
        image->sprite = imageActiveUpLvl;
    }
    if (Tutorial::In != nullptr && !Tutorial::In->Finished &&
        Tutorial::In->CurrentStep == Step::LvlUp) {
        Tutorial::In->LaunchStep();
    }
    if (lvlUp2 != nullptr) {
        lvlUp2->gameObject->SetActive(true);
    }
    InvokeRepeating("CheckFinishOpenPanels", 2.0f, 2.0f, [this] { CheckFinishOpenPanels(); });
}

void Lvl::CheckFinishOpenPanels() {
    if (UIManager::In != nullptr && UIManager::In->IsAnyPanelOpened()) {
        return;
    }
    CancelInvoke();
    LvlUp();
}

void Lvl::LvlUp() {
    // Ends the poll, so a direct call is not followed by a second level-up.
    CancelInvoke();
    CurrentLvl += 1;
    SetLevelText();
    if (CurrentLvl < maxLvl) {
        CurrentExp = 0.0;
        SetFill(0.0f);
    }
    StoreLevel();
    if (PanelBonusLvlUp != nullptr) {
        if (auto* bonus = PanelBonusLvlUp->GetComponent<UIGetBonusCoins>()) {
            // Entry 0 belongs to reaching level 2, hence the offset of 2.
            bonus->FreeCoins = bonusCoins.at(static_cast<size_t>(CurrentLvl - 2));
            bonus->AdsCoins = 3.0 * bonus->FreeCoins;
            if (bonus->FreeButton != nullptr) {
                bonus->FreeButton->text = NumberSystem::Output(bonus->FreeCoins);
            }
            if (bonus->AdsButton != nullptr) {
                bonus->AdsButton->text = NumberSystem::Output(bonus->AdsCoins);
            }
        }
        PanelBonusLvlUp->SetActive(true);
    }
    if (AnalyticsManager::In != nullptr) {
        AnalyticsManager::In->SendEvent(AnalyticsEvent::LevelUp, CurrentLvl);
    }
    lvlUp->interactable = false;
    if (Image* image = LvlUpImage()) {
        image->sprite = basicSprite;
    }
    if (lvlUp2 != nullptr) {
        lvlUp2->gameObject->SetActive(false);
    }
    if (RateMe::In != nullptr && !RateMe::In->rateButtonPressed && CurrentLvl % 3 == 0) {
        RateMe::In->ShowRatePanel();
    }
    Play(Sounds::OnLevelUp);
    if (Tutorial::In != nullptr && !Tutorial::In->Finished) {
        Tutorial::In->CheckFinishStep();
    }
}

// A level of 0 or below loads as 1. At the top level or above, the bar is full but the button
// stays unarmed. Below it, a saved full bar arms the button again without the sound.
void Lvl::LoadDataLvl(int lvl, double exp) {
    CurrentLvl = lvl == 0 ? 1 : lvl;
    if (CurrentLvl < 1) {
        CurrentLvl = 1;
    }
    SetLevelText();
    CurrentExp = exp;
    if (CurrentLvl >= maxLvl) {
        SetFill(1.0f);
        return;
    }
    SetFill(static_cast<float>(exp / expUpLvl.at(static_cast<size_t>(CurrentLvl - 1))));
    canPlaySound = barExp->fillAmount < 1.0f;
    CheckActiveButtonUpLvl();
}

// Raises the level by lvl instead of setting it: from 4 with lvl 3, the sum stops at 6 and LvlUp
// makes it 7. Only the level reached gets a bonus. The cap at maxLvl - 1 leaves room for that last
// step.
void Lvl::SetLvl(int lvl) {
    CurrentExp = 0.0;
    // Summed wide: a stored level far above the top plus a large raise must not wrap around.
    CurrentLvl =
        static_cast<int>(std::min<int64_t>(int64_t{CurrentLvl} + lvl - 1, int64_t{maxLvl} - 1));
    LvlUp();
}

void Lvl::OnDestroy() {
    if (In == this) {
        In = nullptr;
    }
}

}  // namespace quillow
