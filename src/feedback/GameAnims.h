#pragma once

#include <functional>

#include "platform/Math.h"

namespace quillow {

class GameObject;
class Text;

// Stateless panel animations. Each call builds its tween sequence at once and returns; the work
// happens over the following frames.
class GameAnims {
  public:
    // Clones `templateObject` under `parent`, pops it in at `startPos`, flies it to `endPos` in
    // `time` seconds, pops it out, punches the scale of `gemBar`, destroys the clone and then
    // runs `callback`: `time` + 0.45 s in all.
    static void moveLabelAnimation(const GameObject& templateObject, GameObject* parent,
                                   GameObject* gemBar, Vec2 startPos, Vec2 endPos, float time,
                                   std::function<void()> callback);
    // Counts `textLabel` from `oldValue` towards `newValue` in steps of one frame time, then sets
    // `newValue` and runs `callback`. The step factor is the elapsed time itself, not its share of
    // `lerpValue`, so a `lerpValue` below 1 jumps to the end from part of the way.
    static void lerpTextLabel(Text* textLabel, double oldValue, double newValue, float lerpValue,
                              std::function<void()> callback);
    static double lerp(double a, double b, float f);
    // The root's plus-one label bouncing over a control for 0.6 s.
    static void DisplayPlusOneText(GameObject* button);
};

}  // namespace quillow
