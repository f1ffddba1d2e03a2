#pragma once

#include <algorithm>
#include <cmath>

namespace quillow {

// A point or offset on the planar farm and canvas (z is always 0).
struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend Vec2 operator*(float s, Vec2 a) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }
    float Length() const { return std::sqrt(x * x + y * y); }
};

inline float Distance(Vec2 a, Vec2 b) {
    return (a - b).Length();
}

// Steps from `current` toward `target` by at most `maxStep` and lands exactly on the target.
inline Vec2 MoveTowards(Vec2 current, Vec2 target, float maxStep) {
    Vec2 d = target - current;
    float len = d.Length();
    if (len <= maxStep || len == 0.0f) {
        return target;
    }
    return current + d * (maxStep / len);
}

// Exactly `b` at t = 1, which a + (b - a) * t can miss by a bit, so a tween ends on its target.
inline float Lerp(float a, float b, float t) {
    return t == 1.0f ? b : a + (b - a) * t;
}
inline Vec2 Lerp(Vec2 a, Vec2 b, float t) {
    return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t)};
}

struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    friend bool operator==(const Color&, const Color&) = default;
    static constexpr Color Rgba(int r, int g, int b, int a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
};

inline Color Lerp(const Color& a, const Color& b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

// An affine 2D transform: rotation/scale matrix plus translation.
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1;  // [a c; b d]
    float tx = 0, ty = 0;

    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine2 operator*(const Affine2& o) const {
        Affine2 r;
        r.a = a * o.a + c * o.b;
        r.b = b * o.a + d * o.b;
        r.c = a * o.c + c * o.d;
        r.d = b * o.c + d * o.d;
        r.tx = a * o.tx + c * o.ty + tx;
        r.ty = b * o.tx + d * o.ty + ty;
        return r;
    }
    Affine2 Inverse() const {
        float det = a * d - b * c;
        if (det == 0.0f) {
            return {};
        }
        Affine2 r;
        r.a = d / det;
        r.b = -b / det;
        r.c = -c / det;
        r.d = a / det;
        r.tx = -(r.a * tx + r.c * ty);
        r.ty = -(r.b * tx + r.d * ty);
        return r;
    }
    static Affine2 Trs(Vec2 t, float degrees, Vec2 s) {
        // Almost every object is unrotated; cos 0 and sin 0 are exact, so skipping them changes
        // no result.
        float cs = 1.0f, sn = 0.0f;
        if (degrees != 0.0f) {
            const float rad = degrees * 3.14159265358979f / 180.0f;
            cs = std::cos(rad);
            sn = std::sin(rad);
        }
        Affine2 r;
        r.a = cs * s.x;
        r.b = sn * s.x;
        r.c = -sn * s.y;
        r.d = cs * s.y;
        r.tx = t.x;
        r.ty = t.y;
        return r;
    }
};

}  // namespace quillow
