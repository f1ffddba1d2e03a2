#pragma once

#include <vector>

#include "platform/Math.h"

namespace quillow {

// One copy of the canvas's background laid around the canvas, in canvas units: the rectangle
// `center` +- `half` shows the part [u0,u1] x [v0,v1] of the art (v down), mirrored left to right
// when `mirrored`; `beside` says it is a whole copy beside the canvas rather than a band above or
// below it.
struct SceneryTile {
    Vec2 center;
    Vec2 half;
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
    bool mirrored = false;
    bool beside = false;
};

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
    // Whether an output point is on the canvas; the scenery around it takes no input.
    bool ContainsOutput(Vec2 output) const {
        return output.x >= offsetX && output.x < offsetX + canvasPixelWidth() &&
               output.y >= offsetY && output.y < offsetY + canvasPixelHeight();
    }
    // The background's copies that fill the output around the canvas. Beside it, whole copies
    // mirrored in turn, so that the hills, the fence and the grass run on without a step at any
    // seam; above and below it, the art's top and bottom rows stretched, which are sky and grass.
    std::vector<SceneryTile> SceneryTiles() const;
};

}  // namespace quillow
