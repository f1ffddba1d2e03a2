#pragma once

#include "sim/PlayerHabits.h"
#include "sim/Strategy.h"

namespace quillow {

// An active player with the game in hand: looks every second, answers the panels, catches the
// drone, sweeps the whole field whenever a quarter of it can be picked, and buys the cheapest
// upgrade it can afford while the coins last.
class SweeperStrategy : public Strategy {
  public:
    explicit SweeperStrategy(const Options& options) : habits_(options) {}
    double TurnSeconds() const override { return 1.0; }
    void Play(const PlayerView& view, PlayerHands& hands) override;

  private:
    PlayerHabits habits_;
};

}  // namespace quillow
