#pragma once

#include <deque>
#include <utility>

#include "sim/PlayerHabits.h"
#include "sim/PlayerView.h"
#include "sim/Strategy.h"

namespace quillow {

// Watches the farm closely: answers every panel at once, catches every drone, swipes as soon as
// half the field is ripe, and saves for the upgrade that adds the most income per coin.
class GreedyStrategy : public Strategy {
  public:
    explicit GreedyStrategy(const Options& options) : habits_(options) {}
    double TurnSeconds() const override { return 0.5; }
    void Play(const PlayerView& view, PlayerHands& hands) override;

    // Income a second each track's next level would add, per coin of its price; the best first.
    // `field` and `workers` are the recent income a second of the crops (picked by hand or by
    // the workers) and of the workers alone.
    static std::vector<std::pair<double, PlayerView::Track>> Returns(const PlayerView& view,
                                                                     double crops, double workers);

  private:
    PlayerHabits habits_;
    // (time, coins the crops and the workers have paid), the last minute of it.
    std::deque<std::pair<double, std::pair<double, double>>> history_;
};

}  // namespace quillow
