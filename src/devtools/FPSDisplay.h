#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/ImmediateGui.h"

namespace quillow {

// The frame-time overlay: a red "16.7 ms (60 fps)" near the top right of the screen, drawn by the
// host's immediate-mode interface while this component is enabled. The time is smoothed, so one
// slow frame shows as a bump instead of a flicker.
class FPSDisplay : public Behaviour<FPSDisplay> {
  public:
    static constexpr float kSmoothing = 0.1f;

    // Smoothed unscaled frame time in seconds.
    float deltaTime = 0.0f;

    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

    // "{ms} ms ({fps} fps)" for the current `deltaTime`.
    std::string LabelText() const;
    // The label asked for on a screen of that many pixels.
    GuiLabel LabelFor(int screenWidth, int screenHeight) const;
};

// A single-precision value with `decimals` places, rounded the way the overlay rounds: first to
// seven significant digits, then half away from zero on those digits, so 16.65f shows as 16.7.
// Infinity shows as "∞" and "-∞", not-a-number as "NaN".
std::string FormatFixed(float value, int decimals);

}  // namespace quillow
