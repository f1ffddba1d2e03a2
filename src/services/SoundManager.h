#pragma once

#include <string>
#include <string_view>

#include "platform/Component.h"
#include "services/Sounds.h"

namespace quillow {

class AudioSource;

// Plays the game's sound effects by name on the effects source of its own object.
class SoundManager : public Behaviour<SoundManager> {
  public:
    // Published and initialised by the game root.
    static inline SoundManager* Instance = nullptr;
    static void ResetStatics() { Instance = nullptr; }

    // Clip per Sounds value, in the enumeration's order.
    std::string OpenPanel = "OpenPanel";
    std::string ClosePanel = "ClosePanel";
    std::string ButtonClick = "ButtonClick";
    std::string OnLevelUp = "OnLevelUp";
    std::string NotEnough = "NotEnough";
    std::string BoosterActivated = "BoosterActivated";
    std::string OnUpgrade = "OnUpgrade";
    std::string OnFloorUnlocked = "OnFloorUnlocked";
    std::string OnGotMoneyFromTruck = "OnGotMoneyFromTruck";
    std::string RateMePanelAppear = "RateMePanelAppear";
    std::string GetCoinsReward = "GetCoinsReward";
    std::string OnVideoWatched = "OnVideoWatched";
    std::string AccelerationWorkers = "AccelerationWorkers";
    std::string LoadBoxesToTruck = "LoadBoxesToTruck";
    std::string Upgrade = "Upgrade";
    std::string LvlUp = "LvlUp";
    std::string Collect = "Collect";

    AudioSource* audioSource = nullptr;

    void Inicialization();
    void PlaySound(Sounds s);
    void PlaySound(std::string_view sound);

    void OnDestroy() override;

  private:
    const std::string* Clip(Sounds s) const;
};

}  // namespace quillow
