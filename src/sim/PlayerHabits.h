#pragma once

#include <string>

#include "sim/Strategy.h"

namespace quillow {

class PlayerHands;
class PlayerView;

// What every playing strategy does the same way, each move made by taps and swipes: answering
// the panels the game opens, catching the drone's gift, taking boosters, moving on to a world
// that opened, picking the field and buying upgrades.
class PlayerHabits {
  public:
    explicit PlayerHabits(const Strategy::Options& options) : options_(options) {}

    // Answers one open panel or the pending reward; true when it tapped something.
    bool AnswerPanel(const PlayerView& view, PlayerHands& hands);
    // Answers panels until none is left (a few at most).
    void AnswerPanels(const PlayerView& view, PlayerHands& hands);
    // Taps the flying gift box, if one is in the air.
    bool CatchDrone(const PlayerView& view, PlayerHands& hands);
    // Takes an offered booster by its video (only when watching videos).
    bool TakeBooster(const PlayerView& view, PlayerHands& hands);
    // Goes to the next world through the chooser, once it has opened.
    bool MoveToOpenWorld(const PlayerView& view, PlayerHands& hands);
    // Goes through the chooser world after world to the newest one open, as a player does on
    // opening the game (which starts in the first world).
    bool MoveToNewestWorld(const PlayerView& view, PlayerHands& hands);
    // Watches the offline boost's video while it is offered, so the farm earns longer away
    // (only when watching videos).
    bool TopUpOfflineBoost(const PlayerView& view, PlayerHands& hands);
    // Answers the panels, then catches the drone, takes a booster and moves on to a world that
    // opened, answering whatever each of them opens; true when it moved to another world.
    bool LookAround(const PlayerView& view, PlayerHands& hands);
    // One swipe along every row that holds a crop of at least `minStage`, row after row.
    bool PickField(const PlayerView& view, PlayerHands& hands, int minStage);
    // Picks the field, and answers what that opens, once at least `share` of its cells hold a
    // crop of `minStage` or later.
    void PickWhenGrown(const PlayerView& view, PlayerHands& hands, int minStage, double share);
    // Taps the track's upgrade control.
    bool Buy(const PlayerView& view, PlayerHands& hands, const std::string& key);
    // Buys the cheapest upgrade it can afford, again and again while the coins last.
    void BuyCheapest(const PlayerView& view, PlayerHands& hands);

    const Strategy::Options& options() const { return options_; }

  private:
    bool TapShown(const PlayerView& view, PlayerHands& hands, const std::string& name);
    bool WatchVideo(const PlayerView& view, PlayerHands& hands, const std::string& name);
    bool EnterNextWorld(const PlayerView& view, PlayerHands& hands);

    Strategy::Options options_;
    double lastWorldLook_ = -1e9;
};

}  // namespace quillow
