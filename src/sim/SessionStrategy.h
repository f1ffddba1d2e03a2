#pragma once

#include "sim/PlayerHabits.h"
#include "sim/Strategy.h"

namespace quillow {

// A player who opens the game now and then for a short while: at the start of each session
// takes what the game offers on opening (the offline earnings), tops up the offline boost when
// watching videos and goes to the newest open world; then plays as the strategy it wraps.
class SessionStrategy : public Strategy {
  public:
    SessionStrategy(Strategy& inner, const Options& options) : inner_(inner), habits_(options) {}
    double TurnSeconds() const override { return inner_.TurnSeconds(); }
    void Play(const PlayerView& view, PlayerHands& hands) override;

    // The game was just opened again.
    void NewSession() { opening_ = true; }

  private:
    Strategy& inner_;
    PlayerHabits habits_;
    bool opening_ = true;
};

}  // namespace quillow
