/*
 * Derives the hint's pose from the time since it was enabled and writes it every frame. Nothing is
 * accumulated, so uneven frames cannot make the motion drift. Enabling restarts the cycle and
 * applies the first pose at once.
 */
#include "panels/HintMotion.h"

#include <algorithm>
#include <cmath>

#include "platform/Easing.h"
#include "platform/GameObject.h"
#include "platform/GameTime.h"
#include "platform/Ui.h"

namespace quillow {

namespace {
// The fraction of one move reached `seconds` into the cycle, and whether the rest has begun.
float Phase(double seconds, float moveSeconds, float restSeconds, bool* resting) {
    // The floor of 0.01 keeps fmod from a zero divisor when both durations are zero.
    const double period = std::max(0.01, double{moveSeconds} + double{restSeconds});
    const double at = std::fmod(std::max(0.0, seconds), period);
    *resting = at >= moveSeconds;
    return moveSeconds > 0.0f ? static_cast<float>(std::min(1.0, at / moveSeconds)) : 1.0f;
}
}  // namespace

Vec2 HintMotion::PositionAt(double seconds) const {
    bool resting = false;
    const float t = Phase(seconds, moveSeconds, restSeconds, &resting);
    if (resting && pingPong && restSeconds > 0.0f) {
        const double period = double{moveSeconds} + double{restSeconds};
        // The share of the rest that has passed: with 1.2 and 0.5 seconds, 1.45 gives 0.5, halfway
        // back.
        const double back = (std::fmod(std::max(0.0, seconds), period) - moveSeconds) / restSeconds;
        return Lerp(to, from, Evaluate(Ease::InOutSine, static_cast<float>(back)));
    }
    return Lerp(from, to, Evaluate(Ease::InOutSine, t));
}

float HintMotion::AlphaAt(double seconds) const {
    if (!fade) {
        return 1.0f;
    }
    bool resting = false;
    const float t = Phase(seconds, moveSeconds, restSeconds, &resting);
    // Hidden for the whole rest, which covers the jump back. During the move, t = 0.1 gives an
    // opacity of 0.5.
    if (resting) {
        return 0.0f;
    }
    // In over the first fifth of the move, out over the last fifth.
    return std::clamp(std::min(t, 1.0f - t) * 5.0f, 0.0f, 1.0f);
}

void HintMotion::OnEnable() {
    shownAt_ = Time().unscaledTime;
    Apply();
}

void HintMotion::Update() {
    Apply();
}

void HintMotion::Apply() {
    const double seconds = Time().unscaledTime - shownAt_;
    gameObject->localPosition = PositionAt(seconds);
    if (group != nullptr) {
        group->alpha = AlphaAt(seconds);
    }
}

}  // namespace quillow
