/*
 * Grows one cell's crop stage by stage and pays for it when picked. Update adds boosted time and
 * moves the stage on; Collect returns the crop to stage 0 and hands the earnings to the label, the
 * coin balance and the level. CurrentPlantData has to be set before Start, because Replant reads
 * it unchecked.
 */
#include "farm/Plant.h"

#include "core/CoinSource.h"
#include "core/GameManager.h"
#include "core/Income.h"
#include "core/Lvl.h"
#include "core/NumberSystem.h"
#include "core/UpdateData.h"
#include "farm/PlantData.h"
#include "feedback/AnimationCoinUp.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Ui.h"
#include "services/SoundManager.h"
#include "services/VibrationsManager.h"

namespace quillow {

void Plant::Start() {
    Replant();
}

void Plant::SetKind(PlantData& kind) {
    CurrentPlantData = &kind;
    // A kind without a soil picture leaves the soil as it was.
    if (imageSoil != nullptr && !kind.spriteSoil.empty()) {
        imageSoil->sprite = kind.spriteSoil;
    }
}

void Plant::Replant() {
    imagePlant->sprite = CurrentPlantData->spritesPlantStages.at(0);
    time = 0.0f;
    CurrentStageGrowth = 0;
}

void Plant::Update() {
    // The boost speeds up the clock, not the thresholds: at a boost of 2, a 10-second stage takes
    // 5 seconds.
    time += Time().deltaTime * GameManager::In->GrowBoost;
    // The stage is tested first because TimeGrowth has no entry for the last stage. Time counts
    // from the start of the current stage, and at most one stage passes per frame.
    if (CurrentStageGrowth < maxStageGrowth &&
        time >= static_cast<float>(
                    CurrentPlantData->TimeGrowth[static_cast<size_t>(CurrentStageGrowth)])) {
        time = 0.0f;
        CurrentStageGrowth += 1;
        imagePlant->sprite =
            CurrentPlantData->spritesPlantStages[static_cast<size_t>(CurrentStageGrowth)];
        if (animGrowGlow != nullptr) {
            animGrowGlow->Play("GrowGlow");
        }
    }
}

void Plant::Collect(bool pressed, GameObject* workerTransform) {
    // A crop just picked or replanted is back at stage 0, so collecting it again at once pays
    // nothing.
    if (CurrentStageGrowth == 0) {
        return;
    }
    if (animPicking != nullptr) {
        animPicking->Play("Picking");
    }
    GameManager& game = *GameManager::In;
    const double profitValue =
        UpdateData::In->Track(UpdateData::In->stringIndexWorld + "PROFIT").GetData(0, 0);
    // Base profit 3, track value 10 and stage 2 give 30 + 20 = 50. With a ProfitBoost of 2 the
    // player gets 100, while the offline rate stays at 50.
    const double unboosted =
        CurrentPlantData->Profit * profitValue + profitValue * CurrentStageGrowth;
    game.offlineEarningsOneSecond = unboosted;
    getProfit = unboosted * game.ProfitBoost;
    if (pressed) {
        if (VibrationsManager::Instance != nullptr) {
            VibrationsManager::Instance->Vibrate(VibrateType::Light);
        }
        if (SoundManager::Instance != nullptr) {
            SoundManager::Instance->PlaySound(Sounds::Collect);
        }
    }
    time = 0.0f;
    CurrentStageGrowth = 0;
    imagePlant->sprite = CurrentPlantData->spritesPlantStages.at(0);
    // The label hangs from the worker if there is one, but still appears at this cell's position.
    GameObject* parent = workerTransform != nullptr ? workerTransform : gameObject;
    if (game.AnimationPrefabCoinUp != nullptr) {
        GameObject* label =
            engine().Instantiate(*game.AnimationPrefabCoinUp, parent, gameObject->position());
        label->localRotation = 0.0f;
        if (auto* coinUp = label->GetComponent<AnimationCoinUp>();
            coinUp != nullptr && coinUp->TextIncome != nullptr) {
            // Appending, not "+" + text: GCC 12 warns falsely about the latter at -O3.
            std::string text = "+";
            text += NumberSystem::Output(getProfit);
            coinUp->TextIncome->text = std::move(text);
        }
    }
    {
        // The scope ends with this block, so the source applies to the coin change and not to the
        // experience added after it.
        const CoinSourceScope source(pressed ? CoinSource::Crops : CoinSource::Workers);
        Income::In->ChangeCoins(getProfit);
    }
    Lvl::In->IncreaseExpLvl(getProfit);
}

}  // namespace quillow
