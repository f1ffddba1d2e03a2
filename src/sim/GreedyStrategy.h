#pragma once

#include <deque>
#include <utility>

#include "sim/PlayerHabits.h"
#include "sim/PlayerView.h"
#include "sim/Strategy.h"

namespace quillow {

// Watches the farm closely: answers every panel at once, catches every drone, swipes as soon as
// half the field is ripe, and buys the upgrade with the best return per coin: the one that has
// paid for itself soonest, counting the wait until it is affordable, so that it saves for a dear
// level only while that still beats buying a cheaper one now.
class GreedyStrategy : public Strategy {
  public:
    explicit GreedyStrategy(const Options& options) : habits_(options) {}
    double TurnSeconds() const override { return 0.5; }
    void Play(const PlayerView& view, PlayerHands& hands) override;

    // Income a second each track's next level would add; `crops` and `workers` are the recent
    // income a second of the crops (picked by hand or by the workers) and of the workers alone.
    static std::vector<std::pair<double, PlayerView::Track>> Gains(const PlayerView& view,
                                                                   double crops, double workers);

  private:
    PlayerHabits habits_;
    struct Sample {
        double time = 0.0;
        double crops = 0.0;    // paid by the crops, picked by hand or by the workers
        double workers = 0.0;  // by the workers alone
        double earned = 0.0;   // by everything
    };
    // The last minute of what the ledger showed.
    std::deque<Sample> history_;
};

}  // namespace quillow
