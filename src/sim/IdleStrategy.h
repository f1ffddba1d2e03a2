#pragma once

#include "sim/Strategy.h"

namespace quillow {

// Opens the game and never touches it: what the farm earns on its own.
class IdleStrategy : public Strategy {
  public:
    double TurnSeconds() const override { return 3600.0; }
    void Play(const PlayerView&, PlayerHands&) override {}
};

}  // namespace quillow
