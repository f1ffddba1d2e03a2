#include "platform/Letterbox.h"

#include <algorithm>
#include <cmath>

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

std::vector<SceneryTile> Letterbox::SceneryTiles() const {
    // Past this many copies a side (an output hundreds of times wider than tall) the rest stays
    // bar.
    constexpr int kMostCopies = 32;
    // How much of the art's top and bottom edges is stretched, in canvas units: a few rows, so
    // that a rasterised picture of any size still has a whole pixel of them.
    constexpr float kEdgeRows = 4.0f;
    std::vector<SceneryTile> tiles;
    const float side = offsetX / scale;
    if (side > 0.01f) {
        const int copies = std::min(kMostCopies, static_cast<int>(std::ceil(side / kCanvasWidth)));
        for (int k = 1; k <= copies; ++k) {
            const float x = kCanvasWidth * static_cast<float>(k);
            const bool mirrored = k % 2 == 1;
            for (const float sign : {-1.0f, 1.0f}) {
                SceneryTile tile;
                tile.center = {sign * x, 0.0f};
                // Half a pixel wider each side, so that copies drawn on whole pixels leave no
                // seam of bar between them.
                tile.half = {kCanvasWidth * 0.5f + 0.5f / scale, kCanvasHeight * 0.5f};
                tile.mirrored = mirrored;
                tile.beside = true;
                tiles.push_back(tile);
            }
        }
    }
    const float band = offsetY / scale;
    if (band > 0.01f) {
        const float edge = kEdgeRows / kCanvasHeight;
        SceneryTile top;
        top.center = {0.0f, (kCanvasHeight + band) * 0.5f};
        top.half = {kCanvasWidth * 0.5f, band * 0.5f};
        top.v1 = edge;
        tiles.push_back(top);
        SceneryTile bottom = top;
        bottom.center.y = -top.center.y;
        bottom.v0 = 1.0f - edge;
        bottom.v1 = 1.0f;
        tiles.push_back(bottom);
    }
    return tiles;
}

}  // namespace quillow
