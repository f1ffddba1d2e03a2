#pragma once

#include <limits>

#include "platform/Component.h"
#include "platform/Math.h"

namespace quillow {

class Scene;

// An axis-aligned box collider centred on its object (plus `offset`), scaled with the object.
// Colliders also take pointer events, below any picture drawn over them.
class BoxCollider2D : public Behaviour<BoxCollider2D> {
  public:
    BoxCollider2D() { pointerRole_ = kPointerTarget; }
    Vec2 boxSize{100.0f, 100.0f};
    Vec2 offset;
    bool receivesPointer = true;

    // The box in world units: centre and half extents.
    Vec2 WorldCenter() const;
    Vec2 WorldHalfExtents() const;
    bool ContainsPoint(Vec2 world) const;
    bool TakesPointerAt(Vec2 world) const override {
        return receivesPointer && ContainsPoint(world);
    }

    void OnEnable() override;
    void OnDisable() override;

    // The world box as of `lookEpoch` (see GameObject::NextLookEpoch), kept while neither the
    // object's transforms nor the box change.
    void WorldBox(uint64_t lookEpoch, Vec2& center, Vec2& half) const;

  private:
    struct BoxCache {
        uint64_t stamp = 0;
        Vec2 boxSize;
        Vec2 offset;
        Vec2 center;
        Vec2 half;
    };
    mutable BoxCache box_;
};

struct RaycastHit2D {
    BoxCollider2D* collider = nullptr;
    float distance = 0.0f;
    Vec2 point;
    explicit operator bool() const { return collider != nullptr; }
};

// The 2D ray query: the first active collider hit along the ray, a collider that contains the
// origin counting as hit at distance 0; ties go to the collider created first.
RaycastHit2D Raycast(Scene& scene, Vec2 origin, Vec2 direction,
                     float maxDistance = std::numeric_limits<float>::infinity());

}  // namespace quillow
