#pragma once

#include <algorithm>
#include <ostream>

#include "platform/GameObject.h"

namespace quillow {

// The canvas rectangle an object covers, for layout checks: whether one thing lies over another.
struct CanvasBox {
    float left, bottom, right, top;

    bool Overlaps(const CanvasBox& o) const {
        return left < o.right && o.left < right && bottom < o.top && o.bottom < top;
    }

    // The box around the four corners of `o` as placed on the canvas (turns and scales included).
    static CanvasBox Of(const GameObject& o) {
        const Affine2 world = o.LocalToWorld();
        CanvasBox box{1e9f, 1e9f, -1e9f, -1e9f};
        for (const float sx : {-0.5f, 0.5f}) {
            for (const float sy : {-0.5f, 0.5f}) {
                const Vec2 p = world.Apply({o.size.x * sx, o.size.y * sy});
                box.left = std::min(box.left, p.x);
                box.right = std::max(box.right, p.x);
                box.bottom = std::min(box.bottom, p.y);
                box.top = std::max(box.top, p.y);
            }
        }
        return box;
    }
};

inline std::ostream& operator<<(std::ostream& out, const CanvasBox& b) {
    return out << "[" << b.left << ", " << b.bottom << " .. " << b.right << ", " << b.top << "]";
}

}  // namespace quillow
