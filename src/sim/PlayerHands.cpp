/*
 * Turns taps, swipes and waits into pointer events queued on Input, and steps the game through the
 * driver so it can act on them. A gesture calls beforeGesture, queues its events, runs frames
 * through Frame() and closes with Done(). Once the driver's frame returns false, finished_ stays
 * set, and later gestures return false without queuing input or calling a hook.
 */
#include "sim/PlayerHands.h"

#include <cmath>

#include "platform/GameObject.h"
#include "platform/Input.h"

namespace quillow {

namespace {
// Touch screens report the finger about this often while it moves.
constexpr float kSampleSeconds = 1.0f / 120.0f;
}  // namespace

PlayerHands::PlayerHands(Input& input, float frameSeconds, Driver driver)
    : input_(input), frameSeconds_(frameSeconds), driver_(std::move(driver)) {}

bool PlayerHands::Done() {
    if (!finished_ && driver_.afterGesture) {
        driver_.afterGesture();
    }
    return !finished_;
}

bool PlayerHands::Frame() {
    if (finished_) {
        return false;
    }
    if (!driver_.frame()) {
        finished_ = true;
    }
    return !finished_;
}

bool PlayerHands::Tap(const GameObject& object) {
    if (finished_) {
        return false;
    }
    if (driver_.beforeGesture) {
        driver_.beforeGesture();
    }
    const Vec2 at = object.position();
    input_.QueuePointerDown(at);
    input_.QueuePointerUp(at);
    Frame();
    return Done();
}

bool PlayerHands::Swipe(const std::vector<Vec2>& path) {
    if (finished_ || path.empty()) {
        return !finished_;
    }
    if (driver_.beforeGesture) {
        driver_.beforeGesture();
    }
    // The drag begins within the first cell, so it begins on that cell.
    input_.QueuePointerDown(path.front());
    // Moving by the drag threshold at once starts the drag before the path leaves its first point.
    input_.QueuePointerMove(path.front() + Vec2{input_.dragThreshold, 0.0f});
    const float step = kSwipeSpeed * kSampleSeconds;
    float dueInFrame = 0.0f;
    for (size_t i = 1; i < path.size(); ++i) {
        const Vec2 from = path[i - 1];
        const Vec2 to = path[i];
        const float length = Distance(from, to);
        // A sample covers 2600 / 120, about 21.7 units, so an 88-unit segment takes 5; two equal
        // points still give one.
        const int samples = std::max(1, static_cast<int>(std::ceil(length / step)));
        for (int s = 1; s <= samples; ++s) {
            const float f = static_cast<float>(s) / static_cast<float>(samples);
            input_.QueuePointerMove(from + (to - from) * f);
            dueInFrame += kSampleSeconds;
            // The remainder carries over corners: with frames of 1/60 s, two samples fall in a
            // frame however short the segments are.
            if (dueInFrame >= frameSeconds_) {
                dueInFrame -= frameSeconds_;
                if (!Frame()) {
                    return false;
                }
            }
        }
    }
    input_.QueuePointerUp(path.back());
    Frame();
    return Done();
}

bool PlayerHands::Wait(double seconds) {
    if (finished_) {
        return false;
    }
    if (driver_.beforeGesture) {
        driver_.beforeGesture();
    }
    // The slack keeps rounding in the sum from adding a frame.
    for (double waited = 0.0; waited + 1e-9 < seconds; waited += frameSeconds_) {
        if (!Frame()) {
            return false;
        }
    }
    return Done();
}

}  // namespace quillow
