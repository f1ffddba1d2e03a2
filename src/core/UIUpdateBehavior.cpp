/*
 * Keeps one upgrade control in step with its track and carries out the purchase. Start binds the
 * track, then UIUpdateData reloads the price, the labels and the look. The look is also state:
 * SetStateButton picks a sprite from the level and the balance, and ChangeUpdate refuses to buy
 * while the image shows the "not enough coins" sprite. SetStateButton therefore has to run after a
 * change of coins or level for that refusal to be right.
 */
#include "core/UIUpdateBehavior.h"

#include <stdexcept>

#include "analytics/AnalyticsManager.h"
#include "core/CoinSource.h"
#include "core/GameManager.h"
#include "core/Income.h"
#include "core/NumberSystem.h"
#include "core/UIChoiceFactory.h"
#include "farm/GameData.h"
#include "farm/SetupWorld.h"
#include "panels/QuillowTutorial.h"
#include "panels/Tutorial.h"
#include "platform/GameObject.h"
#include "platform/Ui.h"
#include "services/SoundManager.h"
#include "services/StatisticsManager.h"
#include "services/VibrationsManager.h"

namespace quillow {

namespace {
// False when there is no tutorial or it has finished, so callers may use `Tutorial::In` after a
// true result.
bool TutorialAt(Step step) {
    return Tutorial::In != nullptr && !Tutorial::In->Finished && Tutorial::In->CurrentStep == step;
}
}  // namespace

// The order matters: UIUpdateData uses `updateData` without a check.
void UIUpdateBehavior::Start() {
    Bind();
    UIUpdateData();
}

void UIUpdateBehavior::Bind() {
    updateData = &UpdateData::In->Track(gameObject->name);
}

// Throws without an `updateButton`, but returns null when the button's object has no Image, which
// callers must test.
Image* UIUpdateBehavior::ButtonImage() const {
    if (updateButton == nullptr) {
        throw std::logic_error("scene set-up: upgrade control \"" + gameObject->Path() +
                               "\" has no updateButton");
    }
    return updateButton->gameObject->GetComponent<Image>();
}

void UIUpdateBehavior::UIUpdateData() {
    // The price is stored before SetStateButton runs below, because that compares the balance with
    // it. The level is an index from 0, so index 0 reads "LVL 1".
    CurrentCostUpdate =
        updateData->AllCostUpdates.at(static_cast<size_t>(updateData->CurrentUpdate));
    cost->text = updateData->CurrentUpdate == updateData->MaxUpdate
                     ? std::string("MAX")
                     : NumberSystem::Output(CurrentCostUpdate);
    currentLvl->text = "LVL " + std::to_string(updateData->CurrentUpdate + 1);
    ShowNextGain();
    if (maxLook != nullptr) {
        maxLook->SetActive(updateData->CurrentUpdate >= updateData->MaxUpdate);
    }
    SetStateButton();
}

void UIUpdateBehavior::ShowAmounts() {
    AmountView::Rewrite(cost, CurrentCostUpdate);
    ShowNextGain();
}

std::string UIUpdateBehavior::NextGainCaption(const UpdateData::Update& track,
                                              const std::string& format) {
    if (track.CurrentUpdate >= track.MaxUpdate) {
        return "";
    }
    // The gain is a difference, not the new total: values of 2 now and 5 at the next level give 3.
    // The return above keeps the lookup from going beyond the top level.
    const double gain = track.GetData(0, 1) - track.GetData(0, 0);
    return FillSlot(format, "{}", NumberSystem::Output(gain));
}

void UIUpdateBehavior::ShowNextGain() {
    if (nextGain == nullptr || updateData == nullptr) {
        return;
    }
    nextGain->text = NextGainCaption(*updateData, gainFormat);
    // An empty `gainFormat` hides the text too, since there is no slot to fill.
    nextGain->gameObject->SetActive(!nextGain->text.empty());
}

void UIUpdateBehavior::SetStateButton() {
    if (updateData == nullptr) {
        Bind();
    }
    // A balance equal to the price is enough: 50 coins against a price of 50 gives the active
    // look. At the top level no balance does.
    if (updateData->CurrentUpdate >= updateData->MaxUpdate ||
        GameManager::In->coins < CurrentCostUpdate) {
        UIChangeButtonInActive();
        return;
    }
    if (TutorialAt(Step::AvailableUpgradeFloor)) {
        Tutorial::In->LaunchStep();
    }
    UIChangeButtonActive();
    if (quillowTutorial != nullptr) {
        quillowTutorial->OnUpgradeMoneyEnough();
    }
}

// Sets the image as well as the button's own sprites, because ChangeUpdate reads the image.
void UIUpdateBehavior::ApplyLook(const std::string& sprite, const std::string& pressed) {
    if (Image* image = ButtonImage()) {
        image->sprite = sprite;
    }
    st.pressedSprite = pressed;
    updateButton->normalSprite = sprite;
    updateButton->pressedSprite = st.pressedSprite;
    updateButton->disabledSprite = st.disabledSprite;
}

void UIUpdateBehavior::UIChangeButtonActive() {
    ApplyLook(GameManager::In->basicSpriteHudUpgrade,
              GameManager::In->basicPressedSpriteHudUpgrade);
}

// This sprite marks a refused purchase, so it must differ from `basicSpriteHudUpgrade`, or no
// control with an image could buy.
void UIUpdateBehavior::UIChangeButtonInActive() {
    ApplyLook(GameManager::In->notCoinsSpriteHudUpgrade,
              GameManager::In->pressedNotCoinsSpriteHudUpgrade);
}

void UIUpdateBehavior::ChangeUpdate() {
    if (updateData == nullptr) {
        Bind();
    }
    const Image* image = ButtonImage();
    // Leaves before the sound, the level and the coins are touched, so a refused tap changes
    // nothing.
    if (image != nullptr && image->sprite == GameManager::In->notCoinsSpriteHudUpgrade) {
        return;
    }
    if (SoundManager::Instance != nullptr) {
        SoundManager::Instance->PlaySound(Sounds::Upgrade);
    }
    // The level rises first, so the worker and plant calls get the track at its new level.
    // `CurrentCostUpdate` still holds the old price: going from index 2 to 3 charges entry 2.
    updateData->CurrentUpdate += 1;
    AnalyticsEvent event = AnalyticsEvent::UpgradeProfit;
    const std::string& name = gameObject->name;
    // The kind of track is read from the object's name; a name with neither word counts as a
    // profit upgrade.
    if (name.find("WORKER") != std::string::npos) {
        GameManager::In->SetupWorld->SpawnWorker(*updateData);
        event = AnalyticsEvent::UpgradeWorker;
    } else if (name.find("FIELD") != std::string::npos) {
        GameData::In->ChangePlants(*updateData);
        event = AnalyticsEvent::UpgradeField;
    }
    if (AnalyticsManager::In != nullptr) {
        AnalyticsManager::In->SendEvent(event, updateData->CurrentUpdate);
    }
    {
        // The block limits the purchase source to this one change of coins.
        const CoinSourceScope source(CoinSource::Purchase);
        Income::In->ChangeCoins(-CurrentCostUpdate);
    }
    // Must follow the charge: it loads the next price, which would otherwise be charged, and
    // judges the look by the reduced balance.
    UIUpdateData();
    // The track is not looked at, so a purchase on any control can finish these steps.
    if (TutorialAt(Step::AvailableUpgradeFloor)) {
        Tutorial::In->CheckFinishStep();
    }
    if (TutorialAt(Step::AvailableUpgradeTruck)) {
        Tutorial::In->CheckFinishStep();
    }
    if (VibrationsManager::Instance != nullptr) {
        VibrationsManager::Instance->Vibrate(VibrateType::Light);
    }
    if (StatisticsManager::Instance != nullptr) {
        StatisticsManager::Instance->Increase("Upgrades", 1.0);
    }
    // Comes after UIUpdateData, so if the next level is affordable too, OnUpgradeMoneyEnough is
    // called before OnUpgrade.
    if (quillowTutorial != nullptr) {
        quillowTutorial->OnUpgrade();
    }
}

}  // namespace quillow
