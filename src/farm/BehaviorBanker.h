#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace quillow {

// A figure that walks a closed five-leg route for ever and pays `Profit` coins once per lap, on
// arriving at the third waypoint, with a coin label at a fixed spot of its parent.
class BehaviorBanker : public Behaviour<BehaviorBanker> {
  public:
    double Profit = 0.0;
    // Local units per second.
    float Speed = 0.0f;
    // The route in the parent's local coordinates; the fifth point lies halfway along the leg
    // from the fourth back to the first, so the walk is a plain rectangle.
    std::vector<Vec2> points = {{-164.0f, 16.7f},
                                {113.0f, 16.7f},
                                {113.0f, -456.0f},
                                {-164.0f, -456.0f},
                                {-164.0f, -219.65f}};
    bool halfUp = true;
    bool right = false;
    bool downHalf1 = false;
    bool downHalf2 = false;
    bool left = false;
    // Payments made since the scene started; not saved.
    int laps = 0;

    // Where the pay label appears, in canvas units in the banker's own frame: facing down the
    // route's pay leg, that is inside the route, just above him.
    static constexpr Vec2 kLabelPosition{110.0f, -50.0f};

    void Update() override;
    // 1 to 5: the leg being walked.
    int stage() const;

  private:
    void Face(Vec2 target);
    void MoveToward(Vec2 target);
    void Pay();
};

}  // namespace quillow
