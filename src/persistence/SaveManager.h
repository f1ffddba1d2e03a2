#pragma once

#include <string>

#include "platform/Component.h"

namespace quillow {

// The saved game: the current world's balance, track levels, level and experience plus a few
// global values, all in the preference store, written after every balance change.
class SaveManager : public Behaviour<SaveManager> {
  public:
    // Published by the game root.
    static inline SaveManager* In = nullptr;
    static void ResetStatics() { In = nullptr; }

    bool canNotSave = false;
    std::string stringIndexWorld;
    // Seconds away, measured by the offline earnings preparation.
    double timeDifference = 0.0;

    void Save();
    void LoadSave();
    // Erases the whole store and starts over in world 0.
    void DeleteSave();
    // Fills the offline earnings panel with the income of the time away; shows nothing.
    void SetupOfflineEarnings();

    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

  private:
    void RefreshWorldKeys();

    std::string keyCoins_;
    std::string keySaveUpdates_;
    std::string keyLvl_;
    std::string keyExp_;
    std::string levelsText_;
};

}  // namespace quillow
