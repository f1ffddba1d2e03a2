#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

namespace quillow {

class Image;

// A customer figure: its heart fills during a visit, then it pays, walks out along the visit's
// direction and comes back five seconds later.
class Visitor : public Behaviour<Visitor> {
  public:
    enum class Phase { Idle, Filling, WalkingOut, Away, WalkingBack };

    // Set to false when the figure is back in place after its walk; whoever starts visits may set
    // it to mark the figure as busy.
    bool Closed = false;
    Image* heart = nullptr;
    double getProfit = 0.0;
    // The exit walk's direction in the parent's local units.
    Vec2 directionVisitor;

    // Starts one visit: the heart fills over `time` seconds, then `profit` coins and experience
    // are paid unchanged.
    void StartAnimationClient(float time, double profit, Vec2 direction);
    void MoveBack();

    Phase phase() const { return phase_; }

    void RemapReferences(const CloneMap& map) override;

  private:
    void HeartFull();

    Phase phase_ = Phase::Idle;
};

// The phase's name as the dump shows it: "Idle", "Filling", "WalkingOut", "Away", "WalkingBack".
const char* PhaseName(Visitor::Phase phase);

}  // namespace quillow
