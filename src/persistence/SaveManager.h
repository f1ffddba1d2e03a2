#pragma once

#include <optional>
#include <string>

#include "platform/Clock.h"
#include "platform/Component.h"

namespace quillow {

// The saved game: the current world's balance, track levels, level and experience plus a few
// global values, all in the preference store, written after every balance change (the level and
// experience also after every change of theirs).
class Text;

class SaveManager : public Behaviour<SaveManager> {
  public:
    // Published by the game root.
    static inline SaveManager* In = nullptr;
    static void ResetStatics() { In = nullptr; }

    bool canNotSave = false;
    std::string stringIndexWorld;
    // Seconds away, measured by the offline earnings preparation.
    double timeDifference = 0.0;
    // Shown beside the time away on the offline panel when the farm was away longer than the
    // window it is paid for ("paid for 10 h"); hidden otherwise.
    Text* textPaidWindow = nullptr;

    void Save();
    // Stores the level and experience alone, for a change of them that no coin change follows;
    // held back as Save is while the scene is on its way out.
    void SaveLevel();
    void LoadSave();
    // Erases the whole store and starts over in world 0.
    void DeleteSave();
    // Minutes of time away that earn, without and with offline boost time left.
    static constexpr int kOfflineMinutes = 600;
    static constexpr int kBoostedOfflineMinutes = 1200;
    // A return from the background shorter than this offers nothing.
    static constexpr double kResumeSeconds = 180.0;

    // Fills the offline earnings panel with the income of the time away, counted up to the root's
    // offline window; shows nothing.
    void SetupOfflineEarnings();

    void OnApplicationPause(bool paused) override;
    // Saves as a pause does: a level gained without a balance change since is kept when the
    // player closes the game.
    void OnApplicationQuit() override;
    void OnDestroy() override;

  private:
    void RefreshWorldKeys();
    // The time of the last save, or none when it is missing or damaged.
    std::optional<LocalTime> StoredQuitTime() const;
    void CheckOfflineEarningsOnResume();

    std::string keyCoins_;
    std::string keySaveUpdates_;
    std::string keyLvl_;
    std::string keyExp_;
    std::string levelsText_;
};

}  // namespace quillow
