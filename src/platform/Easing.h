#pragma once

namespace quillow {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    InOutBack,
    OutElastic,
    OutBounce,
};

// Maps progress t in [0, 1] to eased progress; pure, with Evaluate(e, 0) == 0 and
// Evaluate(e, 1) == 1 for every ease.
float Evaluate(Ease ease, float t);

}  // namespace quillow
