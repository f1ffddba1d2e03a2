/*
 * Works out a drawing pose afresh from the animator's state, its two walking floats and the time,
 * keeping nothing between calls. The named state sets the pose first, from the seconds since it
 * began; walking is then added on top, timed by the clock itself. States with a length fall back
 * to the default pose once it has passed.
 */
#include "platform/AnimationPose.h"

#include <cmath>
#include <numbers>

#include "platform/Ui.h"

namespace quillow {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

}  // namespace

AnimationPose PoseFor(const Animator& animator, double now) {
    AnimationPose pose;
    const float t = static_cast<float>(now - animator.stateStartTime);
    const std::string& state = animator.currentState;
    // Negative while the state's start lies after `now`: the state has no effect yet, but walking
    // still applies.
    if (t >= 0.0f) {
        if (state == "GrowGlow") {
            constexpr float kLength = 0.45f;
            if (t < kLength) {
                const float u = t / kLength;
                // Half a sine wave: scale 1 at both ends and 1.22 halfway, so the pulse starts and
                // stops without a jump.
                const float s = 1.0f + 0.22f * std::sin(kPi * u);
                pose.scale = {s, s};
                pose.glow = std::pow(1.0f - u, 1.5f);
            }
        } else if (state == "Picking") {
            constexpr float kSquash = 0.1f;
            constexpr float kSettle = 0.26f;
            if (t < kSquash) {
                const float k = t / kSquash;
                pose.scale = {1.0f + 0.28f * k, 1.0f - 0.28f * k};
            } else if (t < kSquash + kSettle) {
                const float k = (t - kSquash) / kSettle;
                // Starts at 0.28, just where the squash ended (1.28 wide, 0.72 high), swings
                // through one and a half waves and fades to 0 at k = 1.
                const float wave = 0.28f * std::cos(3.0f * kPi * k) * (1.0f - k);
                pose.scale = {1.0f + wave, 1.0f - wave};
                pose.offset.y = 14.0f * std::sin(kPi * k);
            }
        } else if (state == "Pulse") {
            const float s = 1.0f + 0.06f * std::sin(2.0f * kPi * 1.2f * t);
            pose.scale = {s, s};
        } else if (state == "Spin") {
            // 9 seconds at 40 degrees each make a full 360, so the wrap cannot be seen and the
            // angle stays small.
            pose.rotation = -40.0f * std::fmod(t, 9.0f);
        } else if (state == "Rumble") {
            // A running engine: a fast small shudder for as long as the state plays.
            pose.offset.y = 2.5f * std::sin(2.0f * kPi * 11.0f * t);
            pose.rotation = 0.8f * std::sin(2.0f * kPi * 7.0f * t);
        } else if (state == "Float") {
            pose.offset.y = 8.0f * std::sin(2.0f * kPi * 0.8f * t);
        } else if (state == "Shake") {
            constexpr float kLength = 0.4f;
            if (t < kLength) {
                pose.rotation = 8.0f * std::sin(2.0f * kPi * 8.0f * t) * (1.0f - t / kLength);
            }
        } else if (state == "Pop") {
            constexpr float kLength = 0.35f;
            if (t < kLength) {
                // Ease-out-back from 0.6 to 1.
                const float u = t / kLength - 1.0f;
                const float c = 2.2f;
                // At the start u is -1 and the bracket is 1 - 3.2 + 2.2 = 0, giving 0.6; at u =
                // -0.5 it is 1.15, giving 1.06, the overshoot; at u = 0 it is 1.
                const float s = 0.6f + 0.4f * (1.0f + (c + 1.0f) * u * u * u + c * u * u);
                pose.scale = {s, s};
            }
        }
    }
    const float x = animator.GetFloat("X");
    const float y = animator.GetFloat("Y");
    if (x != 0.0f || y != 0.0f) {
        // Reduced as a double, before a large clock value would lose its fractions in a float. Ten
        // seconds hold 25 whole sways and 25 whole frame pairs, so the wrap does not show.
        const float phase = static_cast<float>(std::fmod(now, 10.0));
        pose.offset.y += 7.0f * std::fabs(std::sin(2.0f * kPi * 2.5f * phase));
        pose.rotation += 3.0f * std::sin(2.0f * kPi * 2.5f * phase);
        pose.flipX = x < 0.0f;
        pose.walkFrame = std::fmod(phase, 0.4f) >= 0.2f;
    }
    return pose;
}

}  // namespace quillow
