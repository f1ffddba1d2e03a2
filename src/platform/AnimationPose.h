#pragma once

#include "platform/Math.h"

namespace quillow {

class Animator;

// What an animator's state does to the drawing of its object and everything under it, computed
// from the state and the time alone (the animator holds no frames). Known states:
//   "GrowGlow"  brief scale pulse with a golden glow (a crop reaching a stage);
//   "Picking"   squash, stretch and a little hop (a crop being picked);
//   "Pulse"     a gentle endless breathing of the scale;
//   "Spin"      slow endless clockwise turn;
//   "Float"     endless slow bob up and down;
//   "Shake"     short wobble;
//   "Pop"       springy appearance from small to full size.
// Independently, a non-zero float "X" or "Y" means walking: a bob and sway, the picture mirrored
// when X is negative, and the sprite's "_walk" frame (when the art has one) every other 0.2 s.
// Any other state draws the object as it is.
struct AnimationPose {
    Vec2 offset;  // canvas units, in the object's own axes
    Vec2 scale{1.0f, 1.0f};
    float rotation = 0.0f;  // degrees, counter-clockwise
    bool flipX = false;
    bool walkFrame = false;
    float glow = 0.0f;  // 0 to 1
};

AnimationPose PoseFor(const Animator& animator, double now);

}  // namespace quillow
