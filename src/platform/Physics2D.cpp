/*
 * Keeps the enabled box colliders of a scene in one list and answers ray queries against it.
 * OnEnable and OnDisable maintain the list in order of serial; Raycast walks it, gets each box
 * from WorldBox and tests it with RayBox. WorldBox caches its result in the collider, so queries
 * between changes skip the matrix work.
 */
#include "platform/Physics2D.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/BitCast.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace quillow {

Vec2 BoxCollider2D::WorldCenter() const {
    return gameObject->LocalToWorld().Apply(offset);
}

Vec2 BoxCollider2D::WorldHalfExtents() const {
    const Vec2 s = gameObject->lossyScale();
    return {std::fabs(boxSize.x * s.x) * 0.5f, std::fabs(boxSize.y * s.y) * 0.5f};
}

bool BoxCollider2D::ContainsPoint(Vec2 world) const {
    Vec2 c, h;
    WorldBox(GameObject::CurrentLook(), c, h);
    return std::fabs(world.x - c.x) <= h.x && std::fabs(world.y - c.y) <= h.y;
}

void BoxCollider2D::WorldBox(uint64_t lookEpoch, Vec2& center, Vec2& half) const {
    const uint64_t stamp = gameObject->TransformStamp(lookEpoch);
    // Compares bit patterns: a NaN matches itself, and 0 against -0 merely costs a recomputation.
    const auto same = [](Vec2 a, Vec2 b) { return BitCast<uint64_t>(a) == BitCast<uint64_t>(b); };
    if (box_.stamp != stamp || !same(box_.boxSize, boxSize) || !same(box_.offset, offset)) {
        const Vec2 s = gameObject->LossyScale(lookEpoch);
        // A mirrored object has a negative scale; fabs keeps the extents positive, so size 100 at
        // scale -2 gives 100.
        box_.half = {std::fabs(boxSize.x * s.x) * 0.5f, std::fabs(boxSize.y * s.y) * 0.5f};
        box_.center = gameObject->WorldMatrix(lookEpoch).Apply(offset);
        box_.boxSize = boxSize;
        box_.offset = offset;
        box_.stamp = stamp;
    }
    center = box_.center;
    half = box_.half;
}

void BoxCollider2D::OnEnable() {
    auto& list = gameObject->scene()->colliders();
    // Inserting by serial puts a collider that is enabled again back in its old place, so ties in
    // Raycast do not depend on the order of enabling.
    auto at = std::lower_bound(
        list.begin(), list.end(), state().serial,
        [](BoxCollider2D* c, uint64_t serial) { return c->state().serial < serial; });
    list.insert(at, this);
}

void BoxCollider2D::OnDisable() {
    auto& list = gameObject->scene()->colliders();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

namespace {
// Slab test of a ray against an axis-aligned box; returns the entry distance or -1 on a miss.
float RayBox(Vec2 o, Vec2 d, Vec2 c, Vec2 h) {
    // Starting at 0 makes a box behind the origin miss and a box around the origin return 0.
    float tmin = 0.0f;
    float tmax = std::numeric_limits<float>::infinity();
    const float origin[2] = {o.x, o.y};
    const float dir[2] = {d.x, d.y};
    const float lo[2] = {c.x - h.x, c.y - h.y};
    const float hi[2] = {c.x + h.x, c.y + h.y};
    for (int axis = 0; axis < 2; ++axis) {
        // A ray parallel to this axis cannot be divided by its direction; it misses unless the
        // origin already lies between the two sides.
        if (dir[axis] == 0.0f) {
            if (origin[axis] < lo[axis] || origin[axis] > hi[axis]) {
                return -1.0f;
            }
            continue;
        }
        float t1 = (lo[axis] - origin[axis]) / dir[axis];
        float t2 = (hi[axis] - origin[axis]) / dir[axis];
        if (t1 > t2) {
            std::swap(t1, t2);
        }
        // The ray is inside the box only where both axes' intervals overlap. From (0, 0) along +x,
        // a box at (5, 0) with half extents 1 gives 4 to 6 on x, so the entry is 4.
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) {
            return -1.0f;
        }
    }
    return tmin;
}
}  // namespace

RaycastHit2D Raycast(Scene& scene, Vec2 origin, Vec2 direction, float maxDistance) {
    RaycastHit2D best;
    const float len = direction.Length();
    if (len == 0.0f) {
        return best;
    }
    // With a unit direction, `t` is a world distance and can be compared with maxDistance.
    const Vec2 dir = direction * (1.0f / len);
    float bestT = std::numeric_limits<float>::infinity();
    // The scene's list holds only enabled colliders of active objects (kept by OnEnable and
    // OnDisable), so it needs no second look here.
    // Nothing moves during the query, so the cells' shared ancestors are checked once.
    const uint64_t look = GameObject::NextLookEpoch();
    for (BoxCollider2D* col : scene.colliders()) {
        Vec2 center, half;
        col->WorldBox(look, center, half);
        const float t = RayBox(origin, dir, center, half);
        if (t < 0.0f || t > maxDistance) {
            continue;
        }
        // Strictly less, so the earlier collider in the list wins a tie.
        if (t < bestT) {
            bestT = t;
            best.collider = col;
            best.distance = t;
            best.point = origin + dir * t;
        }
    }
    return best;
}

}  // namespace quillow
