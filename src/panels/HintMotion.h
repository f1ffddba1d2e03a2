#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

namespace quillow {

class CanvasGroup;

// Moves a hint's pointer over and over while its message is shown: from `from` to `to` in
// `moveSeconds`, then a rest of `restSeconds`, starting again from `from`. With `fade`, the `group`
// fades in at the start of each move and out at its end, as a finger lifted between swipes; with
// `pingPong`, it comes back to `from` during the rest instead of jumping, as a finger tapping.
// Runs on unscaled time, so a paused game still shows its hint moving.
class HintMotion : public Behaviour<HintMotion> {
  public:
    Vec2 from;
    Vec2 to;
    float moveSeconds = 1.2f;
    float restSeconds = 0.5f;
    bool fade = false;
    bool pingPong = false;
    // Faded as a whole, pointer and trail together; none leaves the opacity alone.
    CanvasGroup* group = nullptr;

    // The pose `seconds` after the message appeared: local position and opacity.
    Vec2 PositionAt(double seconds) const;
    float AlphaAt(double seconds) const;

    void OnEnable() override;
    void Update() override;

  private:
    void Apply();
    double shownAt_ = 0.0;
};

}  // namespace quillow
