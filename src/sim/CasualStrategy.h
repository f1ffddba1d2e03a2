#pragma once

#include "sim/PlayerHabits.h"
#include "sim/Strategy.h"

namespace quillow {

// Looks in every 30 s: answers the panels and claims every bonus, catches a passing drone,
// swipes everything that has grown, then buys the cheapest upgrade it can afford, again and
// again while the coins last.
class CasualStrategy : public Strategy {
  public:
    explicit CasualStrategy(const Options& options) : habits_(options) {}
    double TurnSeconds() const override { return 30.0; }
    void Play(const PlayerView& view, PlayerHands& hands) override;

  private:
    PlayerHabits habits_;
};

}  // namespace quillow
