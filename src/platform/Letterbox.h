#pragma once

#include "platform/Math.h"

namespace quillow {

// Fits the 1080 x 1920 reference canvas (origin at the centre, y up) into an output of pixels
// (origin at the top-left, y down), as large as fits and centred, with bars on the other axis.
// Why not SDL's logical size: that is one setting of a whole renderer, and this fit also draws
// through the window's renderer into targets of other sizes (the share's capture of the canvas
// alone, the frenzy's blur) and into shot pictures of any size; art and text are rasterised at
// the output's pixel scale, which this gives and which the logical size would still leave us to
// work out; and one fit for drawing and for pointer and touch input keeps the two in step.
struct Letterbox {
    static constexpr float kCanvasWidth = 1080.0f;
    static constexpr float kCanvasHeight = 1920.0f;

    float outputWidth = 540.0f;
    float outputHeight = 960.0f;
    float scale = 0.5f;    // output pixels per canvas unit
    float offsetX = 0.0f;  // left edge of the canvas, in output pixels
    float offsetY = 0.0f;  // top edge of the canvas, in output pixels

    static Letterbox Fit(float outputWidth, float outputHeight);

    Vec2 CanvasToOutput(Vec2 canvas) const {
        return {offsetX + (canvas.x + kCanvasWidth * 0.5f) * scale,
                offsetY + (kCanvasHeight * 0.5f - canvas.y) * scale};
    }
    Vec2 OutputToCanvas(Vec2 output) const {
        return {(output.x - offsetX) / scale - kCanvasWidth * 0.5f,
                kCanvasHeight * 0.5f - (output.y - offsetY) / scale};
    }
    float canvasPixelWidth() const { return kCanvasWidth * scale; }
    float canvasPixelHeight() const { return kCanvasHeight * scale; }
};

}  // namespace quillow
