/*
 * Works out the scale and bar offsets that both coordinate conversions share.
 */
#include "platform/Letterbox.h"

#include <algorithm>

namespace quillow {

Letterbox Letterbox::Fit(float outputWidth, float outputHeight) {
    Letterbox box;
    // At least one pixel each way, so the scale that OutputToCanvas divides by is never zero.
    box.outputWidth = std::max(outputWidth, 1.0f);
    box.outputHeight = std::max(outputHeight, 1.0f);
    box.scale = std::min(box.outputWidth / kCanvasWidth, box.outputHeight / kCanvasHeight);
    box.offsetX = (box.outputWidth - kCanvasWidth * box.scale) * 0.5f;
    box.offsetY = (box.outputHeight - kCanvasHeight * box.scale) * 0.5f;
    return box;
}

}  // namespace quillow
