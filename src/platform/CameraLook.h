#pragma once

#include <vector>

#include "platform/Letterbox.h"
#include "platform/Math.h"

namespace quillow {

class Scene;

// What the scene's camera effects do to a frame, worked out once for every back end. The blur
// lays four faint copies of the frame (at 70 of 255) around it per pass, each pass further out;
// the bloom adds a copy tinted and weakened to `bloomStrength`, then the "frenzy_glow" sprite over
// the canvas at `glowAlpha`, which pulses.
struct CameraLook {
    // How far each pass's copies sit from the frame, in output pixels; empty without a blur.
    std::vector<float> blurOffsets;
    bool bloom = false;
    float bloomStrength = 0.0f;
    Color bloomTint;
    float glowAlpha = 0.0f;

    bool any() const { return bloom || !blurOffsets.empty(); }
};

// The look of the scene's camera's enabled BloomOptimized and BlurOptimized at `now` (the
// engine's unscaled running time), drawn into `box`.
CameraLook LookThroughCamera(const Scene& scene, double now, const Letterbox& box);

}  // namespace quillow
