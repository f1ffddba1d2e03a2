#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/Component.h"

namespace quillow {

class Button;
class Image;
class UIUpdateBehavior;

// The three upgrade tracks of the current world (crop profit, workers, field), generated at start
// from the world index; keyed by the world index followed by "PROFIT", "WORKER" or "FIELD".
class UpdateData : public Behaviour<UpdateData> {
  public:
    // One track: its level, its price and value at every level, and its control.
    struct Update {
        int CurrentUpdate = 0;
        int MaxUpdate = 0;
        // The price of going from level index i to i + 1; the last entry is never charged.
        std::vector<double> AllCostUpdates;
        std::vector<std::vector<double>> Data;
        Button* ButtonUpdate = nullptr;

        // The value of table `indexData` at `updateLvl` levels above the current one.
        double GetData(int indexData, int updateLvl) const;
    };

    // Published by the game root.
    static inline UpdateData* In = nullptr;
    static void ResetStatics() { In = nullptr; }

    std::map<std::string, Update> Updates;
    // The keys of `Updates` in the order the tracks were added, which is the saved order.
    std::vector<std::string> keyOrder;
    Button* profitButton = nullptr;
    Button* workerButton = nullptr;
    Button* fieldButton = nullptr;
    std::string stringIndexWorld;
    double intIndexWorld = 0.0;
    int maxUpdateLvlProfit = 100;
    int maxUpdateLvlWorkers = 5;
    int maxUpdateLvlField = 26;

    // Builds the tracks, then loads the saved game, lays out the crops and spawns the workers.
    void BasicInit();
    // Refreshes the affordability look of every track's control.
    void CheckAvailableUpdate();
    // The track under `key`; a missing one is a scene set-up fault and throws.
    Update& Track(const std::string& key);

    void OnDestroy() override;

  private:
    // What the refresh after every coin change touches, looked up once per control.
    struct ControlParts {
        Image* image = nullptr;
        UIUpdateBehavior* behaviour = nullptr;
    };

    void SetupUpdatesSystem();
    void AddTrack(const std::string& name, int levels, double firstPrice, float growth,
                  double firstValue, double valueStep, Button* button);

    std::vector<ControlParts> controls_;
};

}  // namespace quillow
