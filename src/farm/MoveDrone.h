#pragma once

#include <cstdint>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Routine.h"
#include "platform/Tween.h"

namespace quillow {

// The flight of the drone's box: each showing starts near the top or bottom edge, picks an end at
// least `segmentDistance` away inside `FlightArea` (one candidate a frame), and glides there; the
// box is visible and tappable only once its flight is planned, and hides itself at the end.
class MoveDrone : public Behaviour<MoveDrone> {
  public:
    // Half-width and half-height of the rectangle around the parent's origin where flights end.
    Vec2 FlightArea;
    float duration = 24.0f;
    Vec2 oldPos;
    Vec2 endPos;
    int32_t segmentDistance = 700;
    float randomSign = 1.0f;

    // True once the current flight is planned: the box shows and takes taps.
    bool Planned() const;
    // The end of the flight tween: hides the box.
    void FinishPoint();

    void OnEnable() override;
    void OnDisable() override;

  private:
    void SetShown(bool shown);
    float Sign();
    Routine Flight();
    TweenPtr tween_;
};

}  // namespace quillow
