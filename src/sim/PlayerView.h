#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Math.h"

namespace quillow {

class CoinLedger;
class Engine;
class GameObject;

// What a player can see of the game, and only that: everything is read, nothing is handed out
// that could change it. Strategies decide from this alone.
class PlayerView {
  public:
    struct Track {
        std::string key;  // also the name of its upgrade control, "0PROFIT"
        int level = 0;    // the level index; the control shows it plus 1
        int maxLevel = 0;
        double price = 0.0;  // of the next level
        double value = 0.0;
        double nextValue = 0.0;
        bool maxed() const { return level >= maxLevel; }
    };
    struct Cell {
        const GameObject* object = nullptr;
        Vec2 position;
        int stage = 0;
        double profit = 0.0;  // the crop kind's base profit
    };

    PlayerView(Engine& engine, const CoinLedger& ledger);

    // Seconds of play since the simulation began.
    double time() const { return time_; }
    const CoinLedger& ledger() const { return ledger_; }

    double Coins() const;
    int World() const;
    int Level() const;
    double ProfitBoost() const;
    // The three upgrade tracks of the current world: profit, workers, field.
    std::vector<Track> Tracks() const;
    std::vector<Cell> Cells() const;
    double CellSize() const;
    // The base profit of the basic and the upgraded crop, as the field shows them.
    std::vector<double> CropProfits() const;
    // The world a player may go to next, when its control in the chooser would be open: -1 when
    // none is.
    int NextOpenWorld() const;
    bool AnyPanelOpen() const;

    // The object of that name (or path) in the current scene, or null.
    const GameObject* Find(std::string_view name) const;
    // Shown on screen: it and its parents active.
    bool Shown(std::string_view name) const;
    // Shown, and a control that takes taps.
    bool Pressable(std::string_view name) const;

    // Told by the simulator: the clock, and that a scene load replaced every object.
    void SetTime(double seconds) { time_ = seconds; }
    void SceneReplaced() { found_.clear(); }

  private:
    Engine& engine_;
    const CoinLedger& ledger_;
    double time_ = 0.0;
    mutable std::unordered_map<std::string, const GameObject*> found_;
};

}  // namespace quillow
